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

# On-screen text: one glyph of a font's atlas per draw, placed in back-buffer pixels (origin top
# left) and cut to the text's rectangle.
texture glyphAtlas
vector4 glyphRect
vector4 glyphUv
vector4 textClip
vector4 textColor
vector4 textScreen

technique TextGlyph
pass 0
  blend alpha
  sampler glyphAtlas point clamp
  input vec4 POSITION0
  input vec2 TEXTURE0
  vertex
out vec2 pixel;
out vec2 atlasUv;
void main() {
  pixel = glyphRect.xy + TEXTURE0 * glyphRect.zw;
  atlasUv = (glyphUv.xy + TEXTURE0 * glyphUv.zw) / textScreen.zw;
  gl_Position = vec4(pixel.x / textScreen.x * 2.0 - 1.0, 1.0 - pixel.y / textScreen.y * 2.0, 0.0, 1.0);
}
  end
  fragment
in vec2 pixel;
in vec2 atlasUv;
out vec4 result;
void main() {
  if (pixel.x < textClip.x || pixel.y < textClip.y || pixel.x > textClip.z || pixel.y > textClip.w)
    discard;
  float coverage = texture(glyphAtlas, atlasUv).r;
  if (coverage <= 0.0) discard;
  result = vec4(textColor.rgb, textColor.a * coverage);
}
  end
