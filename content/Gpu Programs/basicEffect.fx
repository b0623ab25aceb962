# The screen pass: the lit frame, tinted by the screen colour and gamma-corrected, on the back
# buffer. The screen mesh is a unit quad seen by the screen camera (orthographic, 1 by 1), so its
# corners land on the corners of the screen.
matrix View
matrix Projection
vector4 colMul
texture tex2D
scalar InvGamma

technique RenderScreen
pass 0
  sampler tex2D point clamp
  input vec4 POSITION0
  input vec2 TEXTURE0
  vertex
out vec2 uv;
void main() {
  gl_Position = vec4(POSITION0.xyz, 1.0) * View * Projection;
  uv = TEXTURE0;
}
  end
  fragment
in vec2 uv;
out vec4 result;
void main() {
  vec4 c = texture(tex2D, uv) * colMul;
  result = vec4(pow(max(c.rgb, vec3(0.0)), vec3(InvGamma)), c.a);
}
  end
