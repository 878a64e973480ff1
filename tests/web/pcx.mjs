// A PCX decoder of the test's own (256 colours, one plane), to build the
// frame the canvas must show from the picture files alone.

export function decodePcx(file) {
  const u16 = (at) => file[at] | (file[at + 1] << 8);
  if (file.length < 128 + 769 || file[0] !== 0x0a || file[3] !== 8) throw new Error("not a 256-colour PCX");
  const width = u16(8) - u16(4) + 1;
  const height = u16(10) - u16(6) + 1;
  const bytesPerLine = u16(66);
  const pixels = new Uint8Array(width * height);
  let at = 128;
  for (let y = 0; y < height; y++) {
    let x = 0;
    while (x < bytesPerLine) {
      let count = 1;
      let value = file[at++];
      if ((value & 0xc0) === 0xc0) {
        count = value & 0x3f;
        value = file[at++];
      }
      for (; count > 0; count--, x++) if (x < width) pixels[y * width + x] = value;
    }
  }
  const paletteAt = file.length - 769;
  if (file[paletteAt] !== 0x0c) throw new Error("no 256-colour palette");
  return { width, height, pixels, palette: file.subarray(paletteAt + 1) };
}

// The VGA's colour for an 8-bit palette value: six bits in the DAC, shown
// with the top bits repeated below.
const shown = (v8) => {
  const v = v8 >> 2;
  return (v << 2) | (v >> 4);
};

// The 320 x 200 frame as RGBA: the scene, with the sheet's 24 x 24 frame
// `slot` (from the sheet's top row) laid over it at (x, y) where its pixels
// are not 0, all in the sheet's palette.
export function composeFrame(scene, sheet, slot, x, y) {
  const indices = Uint8Array.from(scene.pixels);
  for (let i = 0; i < 24; i++)
    for (let j = 0; j < 24; j++) {
      const f = sheet.pixels[i * sheet.width + slot * 24 + j];
      if (f !== 0) indices[(y + i) * 320 + x + j] = f;
    }
  const rgba = new Uint8Array(320 * 200 * 4);
  for (let p = 0; p < indices.length; p++) {
    const c = indices[p] * 3;
    rgba[4 * p] = shown(sheet.palette[c]);
    rgba[4 * p + 1] = shown(sheet.palette[c + 1]);
    rgba[4 * p + 2] = shown(sheet.palette[c + 2]);
    rgba[4 * p + 3] = 255;
  }
  return rgba;
}
