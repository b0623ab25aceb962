# comment
scalar a
scalar a
texture image
cbuffer Block
  vec4 rows[2];
end
shared
float twice(float x) { return 2.0 * x; }
end
technique T
pass 1
pass 0
blend sometimes
sampler image linear wrap
sampler missing point clamp
input vec4 POSITION0
input vec2 TEXTURE9
vertex
void main() {}
end
fragment
void main() {}
technique
