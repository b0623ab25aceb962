# Shows what a full-screen pass hands its technique: the quad placed by the full-screen
# constants, the sizes, and the source buffer.
matrix View
matrix Projection
vector4 spritePos
vector4 spriteScale
vector4 frameMinMax
vector4 pivotOffset
vector4 testColor
texture bufferSourceTex
texture norm2D
scalar texSizeX
scalar texSizeY
scalar destWidth
scalar destHeight
scalar spriteRot
scalar spriteOpacity
scalar spriteDepth
scalar extra

# The quad where the constants put it; every pixel it covers gets the four sizes.
technique Sizes
pass 0
  input vec4 POSITION0
  vertex
void main() {
  vec2 p = (POSITION0.xy + pivotOffset.xy) * spriteScale.xy + spritePos.xy;
  gl_Position = vec4(p, spritePos.z, 1.0) * View * Projection;
}
  end
  fragment
out vec4 result;
void main() { result = vec4(texSizeX, texSizeY, destWidth, destHeight); }
  end

# The source buffer, read at the pixel's place in the destination, plus the scalar "extra".
technique Source
pass 0
  input vec4 POSITION0
  vertex
void main() { gl_Position = vec4(POSITION0.xy * 2.0, 0.5, 1.0); }
  end
  fragment
out vec4 result;
void main() {
  vec2 uv = vec2(gl_FragCoord.x / destWidth, gl_FragCoord.y / destHeight);
  result = texture(bufferSourceTex, uv) + vec4(extra, 0.0, 0.0, 0.0);
}
  end
