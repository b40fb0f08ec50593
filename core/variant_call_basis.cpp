// The built-in methods of Basis. is_equal_approx takes an epsilon that plays
// no part in the comparison; none of the methods changes the receiver.

#include "core/variant_call.h"

namespace variant_call {

namespace {

void basis_determinant(Variant& r_ret, Variant& p_self, const Variant**) {
    const Basis& b = receiver<Basis>(p_self);
    const Vector3* m = b.elements;
    const real_t det = (m[1][1] * m[2][2] - m[2][1] * m[1][2]) * m[0][0] -
                       (m[2][2] * m[0][1] - m[2][1] * m[0][2]) * m[1][0] +
                       (m[1][2] * m[0][1] - m[1][1] * m[0][2]) * m[2][0];
    store(r_ret, det);
}

void basis_is_equal_approx(Variant& r_ret, Variant& p_self, const Variant** p_args) {
    const Basis other = *p_args[0];
    r_ret = receiver<Basis>(p_self).is_equal_approx(other);
}

} // namespace

void register_basis_methods() {
    using V = Variant;
    MethodTable m(V::BASIS);
    m.add("inverse", bind<&Basis::inverse>, V::BASIS);
    m.add("transposed", bind<&Basis::transposed>, V::BASIS);
    m.add("orthonormalized", bind<&Basis::orthonormalized>, V::BASIS);
    m.add("determinant", basis_determinant, V::REAL);
    m.add("rotated", bind<overload<const Vector3&, real_t>(&Basis::rotated)>, V::BASIS,
          {{"axis", V::VECTOR3}, {"angle", V::REAL}});
    m.add("scaled", bind<&Basis::scaled>, V::BASIS, {{"scale", V::VECTOR3}});
    m.add("get_scale", bind<&Basis::get_scale>, V::VECTOR3);
    m.add("get_euler", bind<&Basis::get_euler_yxz>, V::VECTOR3);
    m.add("tdotx", bind<&Basis::tdotx>, V::REAL, {{"with", V::VECTOR3}});
    m.add("tdoty", bind<&Basis::tdoty>, V::REAL, {{"with", V::VECTOR3}});
    m.add("tdotz", bind<&Basis::tdotz>, V::REAL, {{"with", V::VECTOR3}});
    m.add("xform", bind<&Basis::xform>, V::VECTOR3, {{"v", V::VECTOR3}});
    m.add("xform_inv", bind<&Basis::xform_inv>, V::VECTOR3, {{"v", V::VECTOR3}});
    m.add("get_orthogonal_index", bind<&Basis::get_orthogonal_index>, V::INT);
    m.add("slerp", bind<&Basis::slerp>, V::BASIS, {{"to", V::BASIS}, {"weight", V::REAL}});
    m.add("is_equal_approx", basis_is_equal_approx, V::BOOL, {{"b", V::BASIS}, {"epsilon", V::REAL}}, varray(1e-05));
    m.add("get_rotation_quat", bind<&Basis::get_rotation_quat>, V::QUAT);
}

} // namespace variant_call
