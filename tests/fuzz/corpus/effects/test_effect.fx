# A small effect for the tests: every variable kind, one constant buffer and four techniques.
matrix View
vector4 colMul
vector3 tint
scalar spriteRot
texture tex2D
texture depth2D

cbuffer SpriteInstanceTransforms
  vec4 position[16];
  vec4 size[16];
  vec4 pivot[16];
  vec4 colour[16];
  vec4 frame[16];
  vec4 rotationDepthOpacityId[16];
end

shared
vec4 Opaque(vec3 rgb) { return vec4(rgb, 1.0); }
end

# Moves the unit quad by View (row vectors) and paints colMul.
technique Gradient
pass 0
  input vec4 POSITION0
  vertex
void main() { gl_Position = POSITION0 * View; }
  end
  fragment
out vec4 result;
void main() { result = colMul; }
  end

# Fills the target with colMul plus tint and spriteRot on red.
technique Solid
pass 0
  input vec4 POSITION0
  vertex
void main() { gl_Position = vec4(POSITION0.xy * 2.0, 0.5, 1.0); }
  end
  fragment
out vec4 result;
void main() { result = colMul + vec4(tint, 0.0) + vec4(spriteRot, 0.0, 0.0, 0.0); }
  end
pass 1
  blend alpha
  sampler tex2D point wrap
  input vec4 POSITION0
  input vec2 TEXTURE0
  vertex
out vec2 uv;
void main() { gl_Position = vec4(POSITION0.xy * 2.0, 0.5, 1.0); uv = TEXTURE0; }
  end
  fragment
in vec2 uv;
out vec4 result;
void main() { result = texture(tex2D, uv); }
  end

# Instance i of the quad from the sprite block: placed at position[i], sized by size[i], painted
# with colour[i] and the opacity of rotationDepthOpacityId[i].
technique DefaultInstance
pass 0
  input vec4 POSITION0
  input vec2 TEXTURE3
  vertex
flat out int instance;
void main() {
  instance = int(TEXTURE3.y);
  gl_Position = vec4(position[instance].xy + POSITION0.xy * size[instance].xy, 0.5, 1.0);
}
  end
  fragment
flat in int instance;
out vec4 result;
void main() { result = vec4(colour[instance].rgb, rotationDepthOpacityId[instance].z); }
  end
