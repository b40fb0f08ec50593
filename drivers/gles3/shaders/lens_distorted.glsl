#[vertex]

layout(location = 0) in highp vec4 vertex_attrib;

uniform vec2 offset;
uniform vec2 scale;

out vec2 uv_interp;

void main() {
	uv_interp = vertex_attrib.xy * 2.0 - 1.0;
	vec2 v = vertex_attrib.xy * scale + offset;
	gl_Position = vec4(v, 0.0, 1.0);
}

#[fragment]

uniform sampler2D source; // texunit:0

uniform vec2 eye_center;
uniform float k1;
uniform float k2;
uniform float upscale;
uniform float aspect_ratio;

in vec2 uv_interp;

layout(location = 0) out vec4 frag_color;

void main() {
	vec2 coords = uv_interp;
	vec2 offset = coords - eye_center;

	// The lens bends a point by its squared distance from the eye centre,
	// measured with the vertical axis corrected for the aspect ratio.
	offset.y /= aspect_ratio;
	float rr = offset.x * offset.x + offset.y * offset.y;
	float rr2 = rr * rr;
	offset *= 1.0 + k1 * rr + k2 * rr2;
	offset.y *= aspect_ratio;
	coords = (offset + eye_center) / upscale;

	if (coords.x < -1.0 || coords.y < -1.0 || coords.x > 1.0 || coords.y > 1.0) {
		frag_color = vec4(0.0, 0.0, 0.0, 1.0);
	} else {
		coords = (coords + vec2(1.0)) / vec2(2.0);
		frag_color = textureLod(source, coords, 0.0);
	}
}
