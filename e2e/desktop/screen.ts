// A screenshot of the virtual display: xwd's dump of the root window turned into a PNG file.
import { execFile } from "node:child_process";
import fs from "node:fs";
import { promisify } from "node:util";
import zlib from "node:zlib";
import { until } from "../harness";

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

// Only what Xvfb gives at depth 24: a Z pixmap with 24 or 32 bits per pixel. Pixels are read
// where they are asked for, so a probe of a few rectangles does not convert the whole screen.
export interface Grab {
  width: number;
  height: number;
  at(x: number, y: number): [number, number, number];
}

function readXwd(data: Buffer): Grab {
  const h = (i: number) => data.readUInt32BE(i * 4);
  const [headerSize, format, width, height, byteOrder, bitsPerPixel, bytesPerLine] = [h(0), h(2), h(4), h(5), h(7), h(11), h(12)];
  const [redMask, greenMask, blueMask, ncolors] = [h(14), h(15), h(16), h(19)];
  if (format !== 2 || (bitsPerPixel !== 32 && bitsPerPixel !== 24)) throw new Error(`unsupported xwd: format ${format}, ${bitsPerPixel} bpp`);
  const start = headerSize + ncolors * 12;
  const width8 = bitsPerPixel / 8;
  const masks = [redMask, greenMask, blueMask];
  const shifts = masks.map(shiftOf);
  const at = (x: number, y: number): [number, number, number] => {
    const from = start + y * bytesPerLine + x * width8;
    const pixel = byteOrder === 0 ? data.readUIntLE(from, width8) : data.readUIntBE(from, width8);
    return [0, 1, 2].map((c) => (pixel & masks[c]!) >>> shifts[c]!) as [number, number, number];
  };
  return { width, height, at };
}

function parseXwd(data: Buffer): Xwd {
  const grab = readXwd(data);
  const rgba = Buffer.alloc(grab.width * grab.height * 4);
  for (let y = 0; y < grab.height; y++) {
    for (let x = 0; x < grab.width; x++) {
      const out = (y * grab.width + x) * 4;
      [rgba[out], rgba[out + 1], rgba[out + 2]] = grab.at(x, y);
      rgba[out + 3] = 255;
    }
  }
  return { width: grab.width, height: grab.height, rgba };
}

/**
 * xwd's dump of the root window. xwd looks at every window on the display as it goes, and one
 * that closes meanwhile (a menu, a window the program drops) fails it with BadWindow: then the
 * display is taken again.
 */
async function dumpRoot(display: string): Promise<Buffer> {
  for (let attempt = 1; ; attempt++) {
    try {
      const { stdout } = await run("xwd", ["-root", "-silent", "-display", display], { encoding: "buffer", maxBuffer: 64 * 1024 * 1024 });
      return stdout;
    } catch (error) {
      if (attempt >= 10 || !String((error as { stderr?: unknown }).stderr ?? error).includes("BadWindow")) throw error;
    }
  }
}

/** The display as it is now. */
export async function grab(display: string): Promise<Grab> {
  return readXwd(await dumpRoot(display));
}

export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** The share (0 to 1) of a rectangle's pixels that pass `test`. */
export function shareOf(image: Grab, rect: Rect, test: (rgb: [number, number, number]) => boolean): number {
  let n = 0;
  for (let y = rect.y; y < rect.y + rect.height; y++) for (let x = rect.x; x < rect.x + rect.width; x++) if (test(image.at(x, y))) n++;
  return n / (rect.width * rect.height);
}

/** A rectangle's pixels as one text, to tell whether it changed between two grabs. */
export function contentOf(image: Grab, rect: Rect): string {
  const parts: number[] = [];
  for (let y = rect.y; y < rect.y + rect.height; y++) for (let x = rect.x; x < rect.x + rect.width; x++) parts.push(...image.at(x, y));
  return Buffer.from(parts).toString("base64");
}

/** The accent of the page's logo and AI buttons, in the light and the dark theme. */
export const accent = ([, g, b]: [number, number, number]): boolean => b > 200 && b - g > 60;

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
  fs.writeFileSync(file, encodePng(parseXwd(await dumpRoot(display))));
}

/** The colour of one pixel of the display, as [r, g, b]. */
export async function pixel(display: string, x: number, y: number): Promise<number[]> {
  return (await grab(display)).at(x, y);
}

/** Saves one rectangle of the display as a PNG file; answers how many distinct colours it holds. */
export async function screenshotRegion(display: string, file: string, x: number, y: number, width: number, height: number): Promise<number> {
  const image = parseXwd(await dumpRoot(display));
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
  const image = await grab(display);
  let sum = 0;
  for (let row = y; row < y + height; row++)
    for (let col = x; col < x + width; col++) {
      const [r, g, b] = image.at(col, row);
      sum += (r + g + b) / 3;
    }
  return sum / (width * height);
}

/** Grabs the display until `probe` of it passes (a generous bound: a loaded machine paints late); answers the last value. */
export async function untilShown<T>(display: string, probe: (image: Grab) => T, ok: (v: T) => boolean, ms = 60_000): Promise<T> {
  return until(async () => probe(await grab(display)), ok, ms);
}

/** Whether the page has painted into the window: its logo at the top left shows in the accent. */
export async function pagePainted(display: string, window: { x: number; y: number }): Promise<boolean> {
  const logo = { x: window.x + 36, y: window.y + 16, width: 8, height: 10 };
  return (await untilShown(display, (image) => shareOf(image, logo, accent), (share) => share > 0.5)) > 0.5;
}

/** Runs `act` (a click) and waits until `rect` shows something else and then holds still between two grabs. */
export async function actUntilChanged(display: string, rect: Rect, act: () => Promise<void>, ms = 60_000): Promise<boolean> {
  const before = contentOf(await grab(display), rect);
  await act();
  let last = before;
  const settled = await untilShown(
    display,
    (image) => {
      const now = contentOf(image, rect);
      const still = now === last && now !== before;
      last = now;
      return still;
    },
    (still) => still,
    ms,
  );
  return settled;
}
