#include "core/math/geometry.h"

#include "core/math/aabb.h"

namespace {

// The wrapping grid is at most this many cells per axis, which bounds its
// work and output whatever the input size.
constexpr int WRAP_MAX_CELLS = 20;

constexpr uint8_t WRAP_SOLID = 1;
constexpr uint8_t WRAP_EXTERIOR = 2;

struct WrapGrid {
    uint8_t* cells = nullptr;
    int len_x = 0, len_y = 0, len_z = 0;
    uint8_t& at(int p_x, int p_y, int p_z) const { return cells[(p_x * len_y + p_y) * len_z + p_z]; }
};

void wrap_plot_face(const WrapGrid& p_grid, int p_x, int p_y, int p_z, int p_len_x, int p_len_y, int p_len_z,
                    const Vector3& p_voxelsize, const Face3& p_face) {
    const AABB aabb(Vector3(p_x, p_y, p_z) * p_voxelsize, Vector3(p_len_x, p_len_y, p_len_z) * p_voxelsize);
    if (!p_face.intersects_aabb(aabb)) return;
    if (p_len_x == 1 && p_len_y == 1 && p_len_z == 1) {
        p_grid.at(p_x, p_y, p_z) = WRAP_SOLID;
        return;
    }
    int div_x = p_len_x > 1 ? p_len_x / 2 : p_len_x;
    int div_y = p_len_y > 1 ? p_len_y / 2 : p_len_y;
    int div_z = p_len_z > 1 ? p_len_z / 2 : p_len_z;
    for (int i = 0; i < 2; i++) {
        if (i == 1 && p_len_x == 1) break;
        const int nx = i == 0 ? p_x : p_x + div_x;
        const int lx = i == 0 ? div_x : p_len_x - div_x;
        for (int j = 0; j < 2; j++) {
            if (j == 1 && p_len_y == 1) break;
            const int ny = j == 0 ? p_y : p_y + div_y;
            const int ly = j == 0 ? div_y : p_len_y - div_y;
            for (int k = 0; k < 2; k++) {
                if (k == 1 && p_len_z == 1) break;
                const int nz = k == 0 ? p_z : p_z + div_z;
                const int lz = k == 0 ? div_z : p_len_z - div_z;
                wrap_plot_face(p_grid, nx, ny, nz, lx, ly, lz, p_voxelsize, p_face);
            }
        }
    }
}

// Flood fill without a stack: each entered cell keeps in its top three bits
// the way back to the cell it was entered from, and in bits 2 to 4 how many
// of its six neighbours it has tried.
void wrap_mark_outside(const WrapGrid& p_grid, int x, int y, int z) {
    const int len_x = p_grid.len_x, len_y = p_grid.len_y, len_z = p_grid.len_z;
    if (p_grid.at(x, y, z) & (WRAP_SOLID | WRAP_EXTERIOR)) return;
    p_grid.at(x, y, z) = 7 << 5;

    while (true) {
        uint8_t& c = p_grid.at(x, y, z);
        bool go_back = false;
        if (((c >> 2) & 7) == 7) {
            go_back = true;
        } else {
            const uint8_t step = (c >> 2) & 7;
            c = uint8_t(c + (1 << 2));
            if (step == 0) c |= WRAP_EXTERIOR;
            if (step == 6) go_back = true;
        }
        if (!go_back) {
            const uint8_t s = (c >> 2) & 7;
            int nx = x, ny = y, nz = z;
            uint8_t back = 0;
            switch (s) {
                case 1: ny++; back = 2; break;
                case 2: ny--; back = 1; break;
                case 3: nx++; back = 4; break;
                case 4: nx--; back = 3; break;
                case 5: nz++; back = 6; break;
                case 6: nz--; back = 5; break;
                default: ERR_FAIL_MSG("Method failed.");
            }
            if (nx < 0 || ny < 0 || nz < 0 || nx >= len_x || ny >= len_y || nz >= len_z) continue;
            uint8_t& n = p_grid.at(nx, ny, nz);
            if (n & (WRAP_SOLID | WRAP_EXTERIOR)) continue;
            n = uint8_t(n | (back << 5));
            x = nx;
            y = ny;
            z = nz;
            continue;
        }
        switch (c >> 5) {
            case 1: y++; break;
            case 2: y--; break;
            case 3: x++; break;
            case 4: x--; break;
            case 5: z++; break;
            case 6: z--; break;
            case 7: return;
            default: ERR_FAIL_MSG("Method failed.");
        }
        ERR_FAIL_COND(x < 0);
        ERR_FAIL_COND(x >= len_x);
        ERR_FAIL_COND(y < 0);
        ERR_FAIL_COND(y >= len_y);
        ERR_FAIL_COND(z < 0);
        ERR_FAIL_COND(z >= len_z);
    }
}

void wrap_build_faces(const WrapGrid& p_grid, int x, int y, int z, PoolVector<Face3>& r_faces) {
    if (p_grid.at(x, y, z) & WRAP_EXTERIOR) return;
    static const int indices[6][4] = {
        {7, 6, 4, 5}, {7, 3, 2, 6}, {7, 5, 1, 3}, {0, 2, 3, 1}, {0, 1, 5, 4}, {0, 4, 6, 2},
    };
    static const int offsets[6][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
    for (int i = 0; i < 6; i++) {
        const int nx = x + offsets[i][0], ny = y + offsets[i][1], nz = z + offsets[i][2];
        const bool outside = nx < 0 || ny < 0 || nz < 0 || nx >= p_grid.len_x || ny >= p_grid.len_y ||
                             nz >= p_grid.len_z || (p_grid.at(nx, ny, nz) & WRAP_EXTERIOR);
        if (!outside) continue;
        Vector3 corner[4];
        for (int j = 0; j < 4; j++) {
            const int c = indices[i][j];
            corner[j] = Vector3(x + ((c >> 2) & 1), y + ((c >> 1) & 1), z + (c & 1));
        }
        r_faces.push_back(Face3(corner[0], corner[1], corner[2]));
        r_faces.push_back(Face3(corner[2], corner[3], corner[0]));
    }
}

}  // namespace

PoolVector<Face3> Geometry::wrap_geometry(const PoolVector<Face3>& p_array, real_t* p_error) {
    const int face_count = p_array.size();
    PoolVector<Face3>::Read faces = p_array.read();
    AABB global_aabb;
    for (int i = 0; i < face_count; i++) {
        AABB box(faces[i].vertex[0], Vector3());
        box.expand_to(faces[i].vertex[1]);
        box.expand_to(faces[i].vertex[2]);
        if (i == 0) {
            global_aabb = box;
        } else {
            global_aabb.merge_with(box);
        }
    }
    global_aabb = global_aabb.grow(0.01f);

    WrapGrid grid;
    int* lens[3] = {&grid.len_x, &grid.len_y, &grid.len_z};
    Vector3 voxelsize;
    for (int i = 0; i < 3; i++) {
        const real_t size = global_aabb.size[i];
        // Also catches a non-finite size, which would make no usable grid.
        *lens[i] = size < WRAP_MAX_CELLS ? int(size) + 1 : WRAP_MAX_CELLS;
        if (*lens[i] < 1) *lens[i] = 1;
        voxelsize[i] = size / float(*lens[i]);
    }

    Vector<uint8_t> storage;
    if (storage.resize(grid.len_x * grid.len_y * grid.len_z) != OK) return PoolVector<Face3>();
    grid.cells = storage.ptrw();
    memset(grid.cells, 0, storage.size());

    for (int i = 0; i < face_count; i++) {
        Face3 f = faces[i];
        for (int j = 0; j < 3; j++) f.vertex[j] -= global_aabb.position;
        wrap_plot_face(grid, 0, 0, 0, grid.len_x, grid.len_y, grid.len_z, voxelsize, f);
    }

    for (int i = 0; i < grid.len_x; i++) {
        for (int j = 0; j < grid.len_y; j++) {
            wrap_mark_outside(grid, i, j, 0);
            wrap_mark_outside(grid, i, j, grid.len_z - 1);
        }
    }
    for (int i = 0; i < grid.len_z; i++) {
        for (int j = 0; j < grid.len_y; j++) {
            wrap_mark_outside(grid, 0, j, i);
            wrap_mark_outside(grid, grid.len_x - 1, j, i);
        }
    }
    for (int i = 0; i < grid.len_x; i++) {
        for (int j = 0; j < grid.len_z; j++) {
            wrap_mark_outside(grid, i, 0, j);
            wrap_mark_outside(grid, i, grid.len_y - 1, j);
        }
    }

    PoolVector<Face3> wrapped;
    for (int i = 0; i < grid.len_x; i++) {
        for (int j = 0; j < grid.len_y; j++) {
            for (int k = 0; k < grid.len_z; k++) wrap_build_faces(grid, i, j, k, wrapped);
        }
    }

    {
        const int wc = wrapped.size();
        PoolVector<Face3>::Write w = wrapped.write();
        for (int i = 0; i < wc; i++) {
            for (int j = 0; j < 3; j++) w[i].vertex[j] = w[i].vertex[j] * voxelsize + global_aabb.position;
        }
    }

    if (p_error) *p_error = voxelsize.length();
    return wrapped;
}

namespace {

struct FaceClassify {
    struct Link {
        int face = -1;
        int edge = -1;
    };
    bool closed = false;
    int group = -1;
    Link links[3];
    Face3 face;
};

// True on error: an edge met by more than two faces.
bool separate_connect_faces(FaceClassify* p_faces, int p_len) {
    for (int i = 0; i < p_len; i++) {
        for (int j = 0; j < 3; j++) p_faces[i].links[j] = FaceClassify::Link();
    }
    for (int i = 0; i < p_len; i++) {
        for (int j = i + 1; j < p_len; j++) {
            for (int k = 0; k < 3; k++) {
                const Vector3& vi0 = p_faces[i].face.vertex[k];
                const Vector3& vi1 = p_faces[i].face.vertex[(k + 1) % 3];
                for (int l = 0; l < 3; l++) {
                    const Vector3& vj0 = p_faces[j].face.vertex[l];
                    const Vector3& vj1 = p_faces[j].face.vertex[(l + 1) % 3];
                    if (vi0.distance_to(vj1) >= 0.00001f || vi1.distance_to(vj0) >= 0.00001f) continue;
                    if (p_faces[i].links[k].face != -1 || p_faces[j].links[l].face != -1) {
                        ERR_PRINT("already linked\n");
                        return true;
                    }
                    p_faces[i].links[k] = {j, l};
                    p_faces[j].links[l] = {i, k};
                }
            }
        }
    }
    for (int i = 0; i < p_len; i++) {
        p_faces[i].closed = true;
        for (int j = 0; j < 3; j++) {
            if (p_faces[i].links[j].face == -1) p_faces[i].closed = false;
        }
    }
    return false;
}

// Gives the group to every face reachable from p_index. An explicit stack:
// one object may hold as many faces as the input. Links to no face (edges of
// faces that are not closed) are passed over, the other links still followed.
void separate_group_faces(FaceClassify* p_faces, int p_len, int p_index, int p_group, Vector<int>& r_stack) {
    r_stack.clear();
    r_stack.push_back(p_index);
    while (r_stack.size()) {
        const int index = r_stack[r_stack.size() - 1];
        r_stack.remove(r_stack.size() - 1);
        if (index < 0 || index >= p_len || p_faces[index].group >= 0) continue;
        p_faces[index].group = p_group;
        // Pushed in reverse so the first link is visited first, as a recursion would.
        for (int i = 2; i >= 0; i--) {
            const int next = p_faces[index].links[i].face;
            if (next >= 0 && next < p_len && p_faces[next].group < 0) r_stack.push_back(next);
        }
    }
}

}  // namespace

PoolVector<PoolVector<Face3>> Geometry::separate_objects(const PoolVector<Face3>& p_array) {
    PoolVector<PoolVector<Face3>> objects;
    const int len = p_array.size();
    if (len == 0) return objects;

    Vector<FaceClassify> records;
    if (records.resize(len) != OK) return objects;
    FaceClassify* fc = records.ptrw();
    {
        PoolVector<Face3>::Read r = p_array.read();
        for (int i = 0; i < len; i++) fc[i].face = r[i];
    }

    const bool error = separate_connect_faces(fc, len);
    ERR_FAIL_COND_V_MSG(error, PoolVector<PoolVector<Face3>>(), "Invalid geometry.");

    int group = 0;
    Vector<int> stack;
    for (int i = 0; i < len; i++) {
        if (!fc[i].closed || fc[i].group >= 0) continue;
        separate_group_faces(fc, len, i, group, stack);
        group++;
    }

    if (objects.resize(group) != OK) return PoolVector<PoolVector<Face3>>();
    {
        PoolVector<PoolVector<Face3>>::Write w = objects.write();
        for (int i = 0; i < len; i++) {
            if (!fc[i].closed || fc[i].group < 0 || fc[i].group >= group) continue;
            w[fc[i].group].push_back(fc[i].face);
        }
    }
    return objects;
}
