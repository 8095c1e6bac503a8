// Waits until the program's first screen shows in its window and prints the seconds since the
// given start (seconds since the epoch, as `date +%s.%N` gives): the page's logo at the top left
// shows in its accent. The window may show before the page has drawn, in the page's background.
// Run: node bench/first_screen.mjs WINDOW_ID START_SECONDS (DISPLAY set); gives up after 60 s.
import { execFileSync } from "node:child_process";

const [id, start] = process.argv.slice(2);
if (!id || !start) throw new Error("usage: first_screen.mjs WINDOW_ID START_SECONDS");

// The share of the logo's pixels in the accent, from xwd's dump of the window (a Z pixmap of 24 or
// 32 bits a pixel, what Xvfb gives at depth 24).
function logoShare() {
  const data = execFileSync("xwd", ["-id", id, "-silent"], { maxBuffer: 64 * 1024 * 1024 });
  const h = (i) => data.readUInt32BE(i * 4);
  const [headerSize, bitsPerPixel, bytesPerLine, byteOrder, ncolors] = [h(0), h(11), h(12), h(7), h(19)];
  const masks = [h(14), h(15), h(16)];
  const shift = (m) => (m ? Math.log2(m & -m) : 0);
  const bytes = bitsPerPixel / 8;
  const first = headerSize + ncolors * 12;
  let hits = 0;
  for (let y = 16; y < 26; y++) {
    for (let x = 36; x < 44; x++) {
      const at = first + y * bytesPerLine + x * bytes;
      const pixel = byteOrder === 0 ? data.readUIntLE(at, bytes) : data.readUIntBE(at, bytes);
      const [, g, b] = masks.map((m) => (pixel & m) >>> shift(m));
      if (b > 200 && b - g > 60) hits++;
    }
  }
  return hits / 80;
}

const deadline = Date.now() + 60_000;
for (;;) {
  let share = 0;
  try {
    share = logoShare();
  } catch {
    // The window may not be drawable for a moment after it maps.
  }
  if (share > 0.5) break;
  if (Date.now() > deadline) throw new Error("the first screen did not show within 60 s");
  await new Promise((resolve) => setTimeout(resolve, 5));
}
console.log((Date.now() / 1000 - Number(start)).toFixed(3));
