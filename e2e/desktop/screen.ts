// A screenshot of the virtual display: xwd's dump of the root window turned into a PNG file.
import { execFile } from "node:child_process";
import fs from "node:fs";
import { promisify } from "node:util";
import zlib from "node:zlib";

const run = promisify(execFile);

interface Xwd {
  width: number;
  height: number;
  rgba: Buffer;
}

function shiftOf(mask: number): number {
  let shift = 0;
  while (mask && !(mask & 1)) {
    mask >>>= 1;
    shift++;
  }
  return shift;
}

// Only what Xvfb gives at depth 24: a Z pixmap with 24 or 32 bits per pixel.
function parseXwd(data: Buffer): Xwd {
  const h = (i: number) => data.readUInt32BE(i * 4);
  const [headerSize, format, width, height, byteOrder, bitsPerPixel, bytesPerLine] = [h(0), h(2), h(4), h(5), h(7), h(11), h(12)];
  const [redMask, greenMask, blueMask, ncolors] = [h(14), h(15), h(16), h(19)];
  if (format !== 2 || (bitsPerPixel !== 32 && bitsPerPixel !== 24)) throw new Error(`unsupported xwd: format ${format}, ${bitsPerPixel} bpp`);
  const start = headerSize + ncolors * 12;
  const rgba = Buffer.alloc(width * height * 4);
  const shifts = [redMask, greenMask, blueMask].map(shiftOf);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const width8 = bitsPerPixel / 8;
      const at = start + y * bytesPerLine + x * width8;
      const pixel = byteOrder === 0 ? data.readUIntLE(at, width8) : data.readUIntBE(at, width8);
      const out = (y * width + x) * 4;
      rgba[out] = (pixel & redMask) >>> shifts[0]!;
      rgba[out + 1] = (pixel & greenMask) >>> shifts[1]!;
      rgba[out + 2] = (pixel & blueMask) >>> shifts[2]!;
      rgba[out + 3] = 255;
    }
  }
  return { width, height, rgba };
}

function chunk(type: string, body: Buffer): Buffer {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(body.length, 0);
  head.write(type, 4, "ascii");
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(zlib.crc32(Buffer.concat([head.subarray(4), body])) >>> 0, 0);
  return Buffer.concat([head, body, crc]);
}

function encodePng({ width, height, rgba }: Xwd): Buffer {
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr[8] = 8; // bits per channel
  ihdr[9] = 6; // RGBA
  const rows = Buffer.alloc((width * 4 + 1) * height);
  for (let y = 0; y < height; y++) rgba.copy(rows, y * (width * 4 + 1) + 1, y * width * 4, (y + 1) * width * 4);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", ihdr),
    chunk("IDAT", zlib.deflateSync(rows)),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

/** Saves the whole display as a PNG file. */
export async function screenshot(display: string, file: string): Promise<void> {
  const { stdout } = await run("xwd", ["-root", "-silent", "-display", display], { encoding: "buffer", maxBuffer: 64 * 1024 * 1024 });
  fs.writeFileSync(file, encodePng(parseXwd(stdout)));
}

/** The colour of one pixel of the display, as [r, g, b]. */
export async function pixel(display: string, x: number, y: number): Promise<number[]> {
  const { stdout } = await run("xwd", ["-root", "-silent", "-display", display], { encoding: "buffer", maxBuffer: 64 * 1024 * 1024 });
  const image = parseXwd(stdout);
  const at = (y * image.width + x) * 4;
  return [...image.rgba.subarray(at, at + 3)];
}

/** Saves one rectangle of the display as a PNG file; answers how many distinct colours it holds. */
export async function screenshotRegion(display: string, file: string, x: number, y: number, width: number, height: number): Promise<number> {
  const { stdout } = await run("xwd", ["-root", "-silent", "-display", display], { encoding: "buffer", maxBuffer: 64 * 1024 * 1024 });
  const image = parseXwd(stdout);
  const rgba = Buffer.alloc(width * height * 4);
  const colours = new Set<number>();
  for (let row = 0; row < height; row++) {
    const from = ((y + row) * image.width + x) * 4;
    image.rgba.copy(rgba, row * width * 4, from, from + width * 4);
    for (let col = 0; col < width; col++) colours.add(rgba.readUInt32BE((row * width + col) * 4) | 0xff);
  }
  for (let i = 3; i < rgba.length; i += 4) rgba[i] = 255;
  fs.writeFileSync(file, encodePng({ width, height, rgba }));
  return colours.size;
}

/** The mean brightness (0 to 255) of one rectangle of the display. */
export async function meanBrightness(display: string, x: number, y: number, width: number, height: number): Promise<number> {
  const { stdout } = await run("xwd", ["-root", "-silent", "-display", display], { encoding: "buffer", maxBuffer: 64 * 1024 * 1024 });
  const image = parseXwd(stdout);
  let sum = 0;
  for (let row = y; row < y + height; row++)
    for (let col = x; col < x + width; col++) {
      const at = (row * image.width + col) * 4;
      sum += (image.rgba[at]! + image.rgba[at + 1]! + image.rgba[at + 2]!) / 3;
    }
  return sum / (width * height);
}
