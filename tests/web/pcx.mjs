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
// are not 0, all in the sheet's palette. Without a slot, the scene alone.
export function composeFrame(scene, sheet, slot, x, y) {
  const indices = Uint8Array.from(scene.pixels);
  if (slot !== undefined) {
    for (let i = 0; i < 24; i++)
      for (let j = 0; j < 24; j++) {
        const f = sheet.pixels[i * sheet.width + slot * 24 + j];
        if (f !== 0) indices[(y + i) * 320 + x + j] = f;
      }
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

// Where a frame of the sheet stands in `got` (320 x 200 RGBA) over the
// scene `background` (composeFrame(scene, sheet)): { x, y, slot } when the
// whole of `got` is that composition, exactly; else null, with `differs`
// the pixels unlike the scene and `box` the rectangle around them.
export function findFigure(got, background, sheet) {
  const same = (p, rgba, q) =>
    got[4 * p] === rgba[4 * q] && got[4 * p + 1] === rgba[4 * q + 1] && got[4 * p + 2] === rgba[4 * q + 2];
  let differs = 0;
  const box = { left: 320, top: 200, right: -1, bottom: -1 };
  for (let p = 0; p < 64000; p++) {
    if (same(p, background, p)) continue;
    differs++;
    const [x, y] = [p % 320, Math.floor(p / 320)];
    box.left = Math.min(box.left, x);
    box.right = Math.max(box.right, x);
    box.top = Math.min(box.top, y);
    box.bottom = Math.max(box.bottom, y);
  }
  const seen = { differs, box: differs ? box : null };
  // A figure covers at most 24 x 24 pixels, and only over the one scene.
  if (!differs || box.right - box.left >= 24 || box.bottom - box.top >= 24) return { ...seen, figure: null };
  const slots = Math.floor(sheet.width / 24);
  const sprite = (slot, i, j) => sheet.pixels[i * sheet.width + slot * 24 + j];
  // The sheet's colour as RGBA, for the sprite's own pixels.
  const colour = (index) => [0, 1, 2].map((k) => shown(sheet.palette[index * 3 + k]));
  for (let y = Math.max(0, box.bottom - 23); y <= Math.min(box.top, 176); y++)
    for (let x = Math.max(0, box.right - 23); x <= Math.min(box.left, 296); x++)
      for (let slot = 0; slot < slots; slot++) {
        let fits = true;
        for (let i = 0; i < 24 && fits; i++)
          for (let j = 0; j < 24 && fits; j++) {
            const p = (y + i) * 320 + x + j;
            const f = sprite(slot, i, j);
            if (f === 0) fits = same(p, background, p);
            else fits = colour(f).every((v, k) => got[4 * p + k] === v);
          }
        if (fits) return { ...seen, figure: { x, y, slot } };
      }
  return { ...seen, figure: null };
}
