// The pixelation post's look: the image in square cells "_CellSize" wide (a fraction of the
// screen's width, at least a pixel), each the colour at its centre, with every channel kept
// to "_ColorBits" bits (1..7; 0 and 8 keep them all). The cells are laid from the screen's
// centre out, so a growing cell size zooms about the middle rather than sliding to a corner.
uniform float _CellSize;
uniform float _ColorBits;
void main() {
  float cell = max(_CellSize * uImageSize.x, 1.0);
  vec2 pixel = vUv * uImageSize - uImageSize * 0.5;
  vec2 centre = (floor(pixel / cell) + 0.5) * cell + uImageSize * 0.5;
  vec4 c = texture(uImage, clamp(centre, vec2(0.5), uImageSize - 0.5) / uImageSize);
  float bits = floor(_ColorBits + 0.5);
  if (bits >= 1.0 && bits < 8.0) {
    float levels = exp2(bits) - 1.0;
    c.rgb = floor(c.rgb * levels + 0.5) / levels;
  }
  fragColor = c;
}
