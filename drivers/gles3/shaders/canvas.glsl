#[vertex]

layout(location = 0) in highp vec2 vertex;
#ifdef USE_ATTRIB_LIGHT_ANGLE
layout(location = 2) in highp float light_angle;
#endif
layout(location = 3) in vec4 color_attrib;
#ifdef USE_ATTRIB_MODULATE
layout(location = 5) in vec4 modulate_attrib;
#endif
#ifdef USE_ATTRIB_LARGE_VERTEX
layout(location = 6) in vec2 translate_attrib;
layout(location = 7) in vec4 basis_attrib;
#endif
#ifdef USE_SKELETON
layout(location = 6) in uvec4 bone_indices;
layout(location = 7) in vec4 bone_weights;
#endif

#ifdef USE_TEXTURE_RECT
uniform vec4 dst_rect;
uniform vec4 src_rect;
#else
#ifdef USE_INSTANCING
layout(location = 8) in highp vec4 instance_xform0;
layout(location = 9) in highp vec4 instance_xform1;
layout(location = 10) in highp vec4 instance_xform2;
layout(location = 11) in lowp vec4 instance_color;
#ifdef USE_INSTANCE_CUSTOM
layout(location = 12) in highp vec4 instance_custom_data;
#endif
#endif
layout(location = 4) in vec2 uv_attrib;
#endif

#ifdef USE_PARTICLES
uniform highp vec2 color_texpixel_size;
#endif

layout(std140) uniform CanvasItemData {
	highp mat4 projection_matrix;
	highp float time;
};

uniform highp mat4 modelview_matrix;
uniform highp mat4 extra_matrix;

out highp vec2 uv_interp;
out mediump vec4 color_interp;

#ifdef USE_ATTRIB_MODULATE
// The modulate of a batched vertex is the same for its whole primitive.
flat out mediump vec4 modulate_interp;
#endif

#ifdef USE_NINEPATCH
out highp vec2 pixel_size_interp;
#endif

#ifdef USE_SKELETON
uniform mediump sampler2D skeleton_texture; // texunit:-4
uniform highp mat4 skeleton_transform;
uniform highp mat4 skeleton_transform_inverse;
#endif

#ifdef USE_LIGHTING
layout(std140) uniform LightData {
	highp mat4 light_matrix;
	highp mat4 light_local_matrix;
	highp mat4 shadow_matrix;
	highp vec4 light_color;
	highp vec4 light_shadow_color;
	highp vec2 light_pos;
	highp float shadowpixel_size;
	highp float shadow_gradient;
	highp float light_height;
	highp float light_outside_alpha;
	highp float shadow_distance_mult;
};

out vec4 light_uv_interp;
out vec2 transformed_light_uv;
out vec4 local_rot;

#ifdef USE_SHADOWS
out highp vec2 pos;
#endif

const bool at_light_pass = true;
#else
const bool at_light_pass = false;
#endif

#if defined(USE_MATERIAL)
layout(std140) uniform UniformData {
MATERIAL_UNIFORMS
};
#endif

VERTEX_SHADER_GLOBALS

void main() {
	vec4 color = color_attrib;

#ifdef USE_INSTANCING
	mat4 extra_matrix_instance = extra_matrix * transpose(mat4(instance_xform0, instance_xform1, instance_xform2, vec4(0.0, 0.0, 0.0, 1.0)));
	color *= instance_color;
#ifdef USE_INSTANCE_CUSTOM
	vec4 instance_custom = instance_custom_data;
#else
	vec4 instance_custom = vec4(0.0);
#endif
#else
	mat4 extra_matrix_instance = extra_matrix;
	vec4 instance_custom = vec4(0.0);
#endif

#ifdef USE_TEXTURE_RECT
	// A negative destination width asks for the texture's axes swapped.
	if (dst_rect.z < 0.0) {
		uv_interp = src_rect.xy + abs(src_rect.zw) * vertex.yx;
	} else {
		uv_interp = src_rect.xy + abs(src_rect.zw) * vertex;
	}
	// A negative source size mirrors the quad on that axis.
	vec2 corner = mix(vertex, vec2(1.0) - vertex, vec2(lessThan(src_rect.zw, vec2(0.0))));
	highp vec4 outvec = vec4(dst_rect.xy + abs(dst_rect.zw) * corner, 0.0, 1.0);
#else
	uv_interp = uv_attrib;
	highp vec4 outvec = vec4(vertex, 0.0, 1.0);
#endif

#ifdef USE_PARTICLES
	// A unit particle quad becomes as large as its texture.
	outvec.xy /= color_texpixel_size;
#endif

	float point_size = 1.0;
	{
		vec2 src_vtx = outvec.xy;

VERTEX_SHADER_CODE

	}
	gl_PointSize = point_size;

#ifdef USE_NINEPATCH
	pixel_size_interp = abs(dst_rect.zw) * vertex;
#endif

#ifdef USE_ATTRIB_MODULATE
	modulate_interp = modulate_attrib;
#endif

#ifdef USE_ATTRIB_LARGE_VERTEX
	// Batched vertices carry their own transform.
	outvec.xy = vec2(outvec.x * basis_attrib.x + outvec.y * basis_attrib.z, outvec.x * basis_attrib.y + outvec.y * basis_attrib.w) + translate_attrib;
#else
#if !defined(SKIP_TRANSFORM_USED)
	outvec = extra_matrix_instance * outvec;
	outvec = modelview_matrix * outvec;
#endif
#endif

	color_interp = color;

#ifdef USE_PIXEL_SNAP
	outvec.xy = floor(outvec + 0.5).xy;
	// Keeps a texel boundary from landing exactly on a pixel centre.
	uv_interp += 1e-5;
#endif

#ifdef USE_SKELETON
	if (bone_weights != vec4(0.0)) {
		// Each bone is two texels: the two rows of its 2D transform.
		highp mat2x4 m = mat2x4(
				texelFetch(skeleton_texture, ivec2(int(bone_indices.x % 256u), int(bone_indices.x / 256u) * 2), 0),
				texelFetch(skeleton_texture, ivec2(int(bone_indices.x % 256u), int(bone_indices.x / 256u) * 2 + 1), 0)) * bone_weights.x;
		m += mat2x4(
				texelFetch(skeleton_texture, ivec2(int(bone_indices.y % 256u), int(bone_indices.y / 256u) * 2), 0),
				texelFetch(skeleton_texture, ivec2(int(bone_indices.y % 256u), int(bone_indices.y / 256u) * 2 + 1), 0)) * bone_weights.y;
		m += mat2x4(
				texelFetch(skeleton_texture, ivec2(int(bone_indices.z % 256u), int(bone_indices.z / 256u) * 2), 0),
				texelFetch(skeleton_texture, ivec2(int(bone_indices.z % 256u), int(bone_indices.z / 256u) * 2 + 1), 0)) * bone_weights.z;
		m += mat2x4(
				texelFetch(skeleton_texture, ivec2(int(bone_indices.w % 256u), int(bone_indices.w / 256u) * 2), 0),
				texelFetch(skeleton_texture, ivec2(int(bone_indices.w % 256u), int(bone_indices.w / 256u) * 2 + 1), 0)) * bone_weights.w;
		mat4 bone_matrix = skeleton_transform * transpose(mat4(m[0], m[1], vec4(0.0, 0.0, 1.0, 0.0), vec4(0.0, 0.0, 0.0, 1.0))) * skeleton_transform_inverse;
		outvec = bone_matrix * outvec;
	}
#endif

	gl_Position = projection_matrix * outvec;

#ifdef USE_LIGHTING
	light_uv_interp.xy = (light_matrix * outvec).xy;
	light_uv_interp.zw = (light_local_matrix * outvec).xy;

	mat3 inverse_light_matrix = mat3(inverse(light_matrix));
	inverse_light_matrix[0] = normalize(inverse_light_matrix[0]);
	inverse_light_matrix[1] = normalize(inverse_light_matrix[1]);
	inverse_light_matrix[2] = normalize(inverse_light_matrix[2]);
	transformed_light_uv = (inverse_light_matrix * vec3(light_uv_interp.zw, 0.0)).xy;

#ifdef USE_SHADOWS
	pos = outvec.xy;
#endif

#ifdef USE_ATTRIB_LIGHT_ANGLE
	// The angle carries the item's rotation in |a| - 1 and its mirroring
	// in the sign.
	float la = abs(light_angle) - 1.0;
	vec2 vertex_light_dir = vec2(cos(la), sin(la));
	local_rot.xy = vertex_light_dir;
	local_rot.zw = vec2(-vertex_light_dir.y, vertex_light_dir.x) * sign(light_angle);
#else
	local_rot.xy = vec2(1.0, 0.0);
	local_rot.zw = vec2(0.0, 1.0);
#ifdef USE_TEXTURE_RECT
	local_rot.xy *= sign(src_rect.z);
	local_rot.zw *= sign(src_rect.w);
#endif
#endif
	local_rot.xy = normalize((modelview_matrix * (extra_matrix_instance * vec4(local_rot.xy, 0.0, 0.0))).xy);
	local_rot.zw = normalize((modelview_matrix * (extra_matrix_instance * vec4(local_rot.zw, 0.0, 0.0))).xy);
#endif
}

#[fragment]

uniform mediump sampler2D color_texture; // texunit:0
uniform highp vec2 color_texpixel_size;
uniform mediump sampler2D normal_texture; // texunit:1

in highp vec2 uv_interp;
in mediump vec4 color_interp;

#ifdef USE_ATTRIB_MODULATE
flat in mediump vec4 modulate_interp;
#endif

#if defined(SCREEN_TEXTURE_USED)
uniform sampler2D screen_texture; // texunit:-3
#endif

#if defined(SCREEN_TEXTURE_USED) || defined(SCREEN_UV_USED)
uniform vec2 screen_pixel_size;
#endif

layout(std140) uniform CanvasItemData {
	highp mat4 projection_matrix;
	highp float time;
};

#ifdef USE_LIGHTING
layout(std140) uniform LightData {
	highp mat4 light_matrix;
	highp mat4 light_local_matrix;
	highp mat4 shadow_matrix;
	highp vec4 light_color;
	highp vec4 light_shadow_color;
	highp vec2 light_pos;
	highp float shadowpixel_size;
	highp float shadow_gradient;
	highp float light_height;
	highp float light_outside_alpha;
	highp float shadow_distance_mult;
};

uniform highp sampler2D light_texture; // texunit:-1
in vec4 light_uv_interp;
in vec2 transformed_light_uv;
in vec4 local_rot;

#ifdef USE_SHADOWS
uniform highp sampler2D shadow_texture; // texunit:-2
in highp vec2 pos;
#endif

const bool at_light_pass = true;
#else
const bool at_light_pass = false;
#endif

uniform mediump vec4 final_modulate;

layout(location = 0) out mediump vec4 frag_color;

#if defined(USE_MATERIAL)
layout(std140) uniform UniformData {
MATERIAL_UNIFORMS
};
#endif

FRAGMENT_SHADER_GLOBALS

void light_compute(
		inout vec4 light,
		inout vec2 light_vec,
		inout float light_height,
		inout vec4 light_color,
		vec2 light_uv,
		inout vec4 shadow_color,
		inout vec2 shadow_vec,
		vec3 normal,
		vec2 uv,
#if defined(SCREEN_UV_USED)
		vec2 screen_uv,
#endif
		vec4 color) {
#if defined(USE_LIGHT_SHADER_CODE)

LIGHT_SHADER_CODE

#endif
}

#ifdef USE_TEXTURE_RECT
uniform vec4 dst_rect;
uniform vec4 src_rect;
uniform bool clip_rect_uv;

#ifdef USE_NINEPATCH
in highp vec2 pixel_size_interp;

uniform int np_repeat_v;
uniform int np_repeat_h;
uniform bool np_draw_center;
// Margins in pixels: left, top, right, bottom.
uniform vec4 np_margins;

// Maps a pixel position along one axis of the drawn rectangle to the texture
// coordinate of the nine-patch's source, in texels times the texel size.
// The centre band stretches (mode 0), tiles (mode 1) or tiles a whole number
// of times (mode 2); r_centre drops by one where the centre is not drawn.
float np_map_axis(float p_pixel, float p_draw_size, float p_texel_size, float p_margin_begin, float p_margin_end, float p_ratio, int p_mode, inout int r_centre) {
	float tex_size = 1.0 / p_texel_size;
	float screen_begin = p_margin_begin / p_ratio;
	float screen_end = p_margin_end / p_ratio;
	if (p_pixel < screen_begin) {
		return p_pixel * p_ratio * p_texel_size;
	}
	if (p_pixel >= p_draw_size - screen_end) {
		return (tex_size - (p_draw_size - p_pixel) * p_ratio) * p_texel_size;
	}
	if (!np_draw_center) {
		r_centre--;
	}
	float band = tex_size - p_margin_begin - p_margin_end;
	if (p_mode == 1) {
		return (p_margin_begin + mod(p_pixel - screen_begin, band)) * p_texel_size;
	}
	if (p_mode == 2) {
		float src_area = p_draw_size - screen_begin - screen_end;
		float times = max(1.0, floor(src_area / max(band, 0.0000001) + 0.5));
		float ratio = mod((p_pixel - screen_begin) / src_area * times, 1.0);
		return (p_margin_begin + ratio * band) * p_texel_size;
	}
	float ratio = (p_pixel - screen_begin) / (p_draw_size - screen_begin - screen_end);
	return (p_margin_begin + ratio * band) * p_texel_size;
}
#endif
#endif

uniform bool use_default_normal;

void main() {
	vec4 color = color_interp;
	vec2 uv = uv_interp;

#ifdef USE_TEXTURE_RECT
#ifdef USE_NINEPATCH
	int centre = 2;
	float ratio = 1.0;
#ifdef USE_NINEPATCH_SCALING
	vec2 tex_size = 1.0 / color_texpixel_size;
	ratio = max(1.0, max(tex_size.x / abs(dst_rect.z), tex_size.y / abs(dst_rect.w)));
#endif
	uv.x = np_map_axis(pixel_size_interp.x, abs(dst_rect.z), color_texpixel_size.x, np_margins.x, np_margins.z, ratio, np_repeat_h, centre);
	uv.y = np_map_axis(pixel_size_interp.y, abs(dst_rect.w), color_texpixel_size.y, np_margins.y, np_margins.w, ratio, np_repeat_v, centre);
	if (centre == 0) {
		color.a = 0.0;
	}
	uv = uv * src_rect.zw + src_rect.xy;
#endif

	if (clip_rect_uv) {
		uv = clamp(uv, src_rect.xy, src_rect.xy + abs(src_rect.zw));
	}
#endif

#if !defined(COLOR_USED)
#ifdef USE_DISTANCE_FIELD
	const float smoothing = 1.0 / 32.0;
	float distance = textureLod(color_texture, uv, 0.0).a;
	color.a = smoothstep(0.5 - smoothing, 0.5 + smoothing, distance) * color.a;
#else
	color *= texture(color_texture, uv);
#endif
#endif

	vec3 normal;
#if defined(NORMAL_USED)
	bool normal_used = true;
#else
	bool normal_used = false;
#endif

	if (use_default_normal) {
		normal.xy = textureLod(normal_texture, uv, 0.0).xy * 2.0 - 1.0;
		normal.z = sqrt(max(0.0, 1.0 - dot(normal.xy, normal.xy)));
		normal_used = true;
	} else {
		normal = vec3(0.0, 0.0, 1.0);
	}

#if defined(SCREEN_UV_USED)
	vec2 screen_uv = gl_FragCoord.xy * screen_pixel_size;
#endif

	{
		float normal_depth = 1.0;

#if defined(NORMALMAP_USED)
		vec3 normal_map = vec3(0.0, 0.0, 1.0);
		normal_used = true;
#endif

FRAGMENT_SHADER_CODE

#if defined(NORMALMAP_USED)
		normal = mix(vec3(0.0, 0.0, 1.0), normal_map * vec3(2.0, -2.0, 1.0) - vec3(1.0, -1.0, 0.0), normal_depth);
#endif
	}

#ifdef DEBUG_ENCODED_32
	highp float enc32 = dot(color, highp vec4(1.0 / (256.0 * 256.0 * 256.0), 1.0 / (256.0 * 256.0), 1.0 / 256.0, 1.0));
	color = vec4(vec3(enc32), 1.0);
#endif

#if !defined(MODULATE_USED)
#ifdef USE_ATTRIB_MODULATE
	color *= modulate_interp;
#else
	color *= final_modulate;
#endif
#endif

#ifdef USE_LIGHTING
	vec2 light_vec = transformed_light_uv;
	vec2 shadow_vec = transformed_light_uv;

	if (normal_used) {
		normal.xy = mat2(local_rot.xy, local_rot.zw) * normal.xy;
	}

	vec2 light_uv = light_uv_interp.xy;
	vec4 light = texture(light_texture, light_uv);

	if (any(lessThan(light_uv_interp.xy, vec2(0.0, 0.0))) || any(greaterThanEqual(light_uv_interp.xy, vec2(1.0, 1.0)))) {
		color.a *= light_outside_alpha;
	} else {
		float real_light_height = light_height;
		vec4 real_light_color = light_color;
		vec4 real_light_shadow_color = light_shadow_color;

#if defined(USE_LIGHT_SHADER_CODE)
		light_compute(
				light,
				light_vec,
				real_light_height,
				real_light_color,
				light_uv,
				real_light_shadow_color,
				shadow_vec,
				normal,
				uv,
#if defined(SCREEN_UV_USED)
				screen_uv,
#endif
				color);
#endif

		light *= real_light_color;

		if (normal_used) {
			vec3 light_normal = normalize(vec3(light_vec, -real_light_height));
			light *= max(dot(-light_normal, normal), 0.0);
		}

		color *= light;

#ifdef USE_SHADOWS
#ifdef SHADOW_VEC_USED
		mat3 light_rotation = mat3(light_matrix);
		light_rotation[0] = normalize(light_rotation[0]);
		light_rotation[1] = normalize(light_rotation[1]);
		light_rotation[2] = normalize(light_rotation[2]);
		shadow_vec = (light_rotation * vec3(shadow_vec, 0.0)).xy;
#else
		shadow_vec = light_uv_interp.zw;
#endif

		// The shadow buffer holds four bands of depths, one per quarter
		// turn; each quarter is turned into the first band's direction.
		float angle_to_light = -atan(shadow_vec.x, shadow_vec.y);
		const float PI = 3.14159265358979323846264;
		highp float band;
		highp vec2 point;
		if (abs(angle_to_light) < PI * 0.25) {
			band = 0.0 + (1.0 / 8.0);
			point = shadow_vec;
		} else if (abs(angle_to_light) > PI * 0.75) {
			band = 0.5 + (1.0 / 8.0);
			point = -shadow_vec;
		} else if (angle_to_light > 0.0) {
			band = 0.25 + (1.0 / 8.0);
			point = vec2(shadow_vec.y, -shadow_vec.x);
		} else {
			band = 0.75 + (1.0 / 8.0);
			point = vec2(-shadow_vec.y, shadow_vec.x);
		}

		highp vec4 s = shadow_matrix * vec4(point, 0.0, 1.0);
		s.xyz /= s.w;
		float su = s.x * 0.5 + 0.5;
		float sz = s.z * 0.5 + 0.5;

#if defined(SHADOW_FILTER_PCF3)
		const int taps_radius = 1;
#elif defined(SHADOW_FILTER_PCF5)
		const int taps_radius = 2;
#elif defined(SHADOW_FILTER_PCF7)
		const int taps_radius = 3;
#elif defined(SHADOW_FILTER_PCF9)
		const int taps_radius = 4;
#elif defined(SHADOW_FILTER_PCF13)
		const int taps_radius = 6;
#else
		const int taps_radius = 0;
#endif

		float shadow_attenuation = 0.0;
		for (int k = -taps_radius; k <= taps_radius; k++) {
			vec4 texel = texture(shadow_texture, vec2(su + float(k) * shadowpixel_size, band));
#ifdef USE_RGBA_SHADOWS
			highp float sd = dot(texel, vec4(1.0 / (255.0 * 255.0 * 255.0), 1.0 / (255.0 * 255.0), 1.0 / 255.0, 1.0));
#else
			highp float sd = texel.r;
#endif
#ifdef SHADOW_USE_GRADIENT
			shadow_attenuation += 1.0 - smoothstep(sd, sd + shadow_gradient, sz);
#else
			shadow_attenuation += step(sz, sd);
#endif
		}
		shadow_attenuation /= float(taps_radius * 2 + 1);

		color = mix(real_light_shadow_color, color, shadow_attenuation);
#endif
	}
#endif

#ifdef LINEAR_TO_SRGB
	vec3 a = vec3(0.055);
	color.rgb = mix((vec3(1.0) + a) * pow(color.rgb, vec3(1.0 / 2.4)) - a, 12.92 * color.rgb, lessThan(color.rgb, vec3(0.0031308)));
#endif

	frag_color = color;
}
