# The CPU particles' technique for the render tests: instance i of the quad is placed at
# position[i] (clip space, one quarter of the target) and paints the sampled texture times
# (life, initial life, tag) of life[i].
texture particleDiffuseTex

cbuffer ParticleInstConst
  vec4 position[512];
  vec4 life[512];
end

technique CpuParticleRender
pass 0
  sampler particleDiffuseTex point wrap
  input vec4 POSITION0
  input vec2 TEXTURE3
  vertex
flat out int instance;
void main() {
  instance = int(TEXTURE3.y);
  gl_Position = vec4(position[instance].xy + POSITION0.xy, 0.5, 1.0);
}
  end
  fragment
flat in int instance;
out vec4 result;
void main() { result = texture(particleDiffuseTex, vec2(0.5)) * vec4(life[instance].xyz, 1.0); }
  end
