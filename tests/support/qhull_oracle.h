#pragma once

// qhull (Debian libqhull-dev, reentrant library) as an independent convex
// hull: the oracle of the hull tests and the peer of the hull benchmarks.

#include <libqhull_r/qhull_ra.h>

#include <cstdio>
#include <set>
#include <vector>

namespace orvik::test {

struct QhullHull {
    bool ok = false;
    std::set<int> vertex_ids; // indices of the input points that are hull vertices
    int facets = 0;           // triangles, with "Qt"
    double volume = 0;
};

// The hull of p_xyz (x, y, z per point) with triangulated output.
inline QhullHull qhull_hull(const std::vector<double>& p_xyz, bool p_measure = true) {
    QhullHull out;
    qhT qh_storage;
    qhT* qh = &qh_storage;
    qh_zero(qh, stderr);
    std::vector<coordT> points(p_xyz.begin(), p_xyz.end());
    char options[] = "qhull Qt";
    FILE* quiet = fopen("/dev/null", "w");
    const int code = qh_new_qhull(qh, 3, int(points.size() / 3), points.data(), False, options, nullptr, quiet);
    if (code == 0) {
        out.ok = true;
        vertexT* vertex;
        FORALLvertices out.vertex_ids.insert(qh_pointid(qh, vertex->point));
        facetT* facet;
        FORALLfacets out.facets++;
        if (p_measure) {
            qh_getarea(qh, qh->facet_list);
            out.volume = qh->totvol;
        }
    }
    qh_freeqhull(qh, !qh_ALL);
    int curlong = 0;
    int totlong = 0;
    qh_memfreeshort(qh, &curlong, &totlong);
    if (quiet) fclose(quiet);
    return out;
}

} // namespace orvik::test
