// Document excerpts through the real core and its document workers, called from a page.
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import { describe, expect, it } from "vitest";
import type { Browser } from "playwright-core";
import { openWindow, pageInvoke, useHost, type Host } from "./harness";

let browser: Browser;
let host: Host;
useHost((b, h) => {
  browser = b;
  host = h;
});

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(buf: Buffer): number {
  let c = 0xffffffff;
  for (const b of buf) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

// A zip archive with stored entries.
function zip(entries: Record<string, string>): Buffer {
  const locals: Buffer[] = [];
  const centrals: Buffer[] = [];
  let offset = 0;
  for (const [name, text] of Object.entries(entries)) {
    const data = Buffer.from(text, "utf8");
    const fname = Buffer.from(name, "utf8");
    const head = Buffer.alloc(30);
    head.writeUInt32LE(0x04034b50, 0);
    head.writeUInt16LE(20, 4);
    head.writeUInt32LE(crc32(data), 14);
    head.writeUInt32LE(data.length, 18);
    head.writeUInt32LE(data.length, 22);
    head.writeUInt16LE(fname.length, 26);
    const central = Buffer.alloc(46);
    central.writeUInt32LE(0x02014b50, 0);
    central.writeUInt16LE(20, 4);
    central.writeUInt16LE(20, 6);
    central.writeUInt32LE(crc32(data), 16);
    central.writeUInt32LE(data.length, 20);
    central.writeUInt32LE(data.length, 24);
    central.writeUInt16LE(fname.length, 28);
    central.writeUInt32LE(offset, 42);
    locals.push(head, fname, data);
    centrals.push(central, fname);
    offset += head.length + fname.length + data.length;
  }
  const dir = Buffer.concat(centrals);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(centrals.length / 2, 8);
  end.writeUInt16LE(centrals.length / 2, 10);
  end.writeUInt32LE(dir.length, 12);
  end.writeUInt32LE(offset, 16);
  return Buffer.concat([...locals, dir, end]);
}

// A one-page PDF from content streams and extra objects, with a correct cross-reference table.
function pdf(content: string, resources: string, extra: Buffer[] = []): Buffer {
  const objects: Buffer[] = [
    Buffer.from("<< /Type /Catalog /Pages 2 0 R >>"),
    Buffer.from("<< /Type /Pages /Kids [3 0 R] /Count 1 >>"),
    Buffer.from(`<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources ${resources} >>`),
    Buffer.from(`<< /Length ${Buffer.byteLength(content, "latin1")} >>\nstream\n${content}\nendstream`, "latin1"),
    ...extra,
  ];
  const parts: Buffer[] = [Buffer.from("%PDF-1.4\n")];
  const offsets: number[] = [];
  let at = parts[0].length;
  objects.forEach((body, i) => {
    const obj = Buffer.concat([Buffer.from(`${i + 1} 0 obj\n`), body, Buffer.from("\nendobj\n")]);
    offsets.push(at);
    parts.push(obj);
    at += obj.length;
  });
  const xref =
    `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n` +
    offsets.map((o) => `${String(o).padStart(10, "0")} 00000 n \n`).join("") +
    `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${at}\n%%EOF\n`;
  return Buffer.concat([...parts, Buffer.from(xref)]);
}

function png(width: number, height: number, pixel: (x: number, y: number) => number): Buffer {
  const chunk = (type: string, data: Buffer) => {
    const len = Buffer.alloc(4);
    len.writeUInt32LE(0);
    len.writeUInt32BE(data.length);
    const td = Buffer.concat([Buffer.from(type, "latin1"), data]);
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(td));
    return Buffer.concat([len, td, crc]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr[8] = 8; // grey, 8 bits
  const rows = Buffer.alloc((width + 1) * height);
  for (let y = 0; y < height; y++) for (let x = 0; x < width; x++) rows[y * (width + 1) + 1 + x] = pixel(x, y);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", ihdr),
    chunk("IDAT", zlib.deflateSync(rows)),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

describe("document excerpts from a page", () => {
  it("answers each file's excerpt in order, with its keys in order", async () => {
    const { page } = await openWindow(host, await browser.newContext());
    const dir = fs.mkdtempSync(path.join(host.home, "extraits-"));
    const file = (name: string, data: string | Buffer) => {
      fs.writeFileSync(path.join(dir, name), data);
      return path.join(dir, name);
    };
    const docx = file("contrat.docx", zip({ "word/document.xml": "<w:p><w:t>Contrat de location</w:t></w:p><w:p><w:t>Paris, le 3 mars</w:t></w:p>" }));
    const html = file("page.html", "<html><head><script>if (a < b) { track(); }</script></head><body><p>Bonjour &amp; bienvenue</p></body></html>");
    const textPdf = file("facture.pdf", pdf("BT /F1 14 Tf 72 760 Td (Facture numero 2026-041 du 12 janvier, total 310,00 EUR) Tj ET", "<< /Font << /F1 5 0 R >> >>", [Buffer.from("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")]));
    const grey = png(64, 64, (x, y) => ((x >> 3) + (y >> 3)) % 2 ? 255 : 0);
    const scanned = file("scan.pdf", pdf("q 595 0 0 842 0 0 cm /Im1 Do Q", "<< /XObject << /Im1 5 0 R >> >>", [
      Buffer.concat([Buffer.from(`<< /Type /XObject /Subtype /Image /Width 64 /Height 64 /ColorSpace /DeviceGray /BitsPerComponent 8 /Length ${64 * 64} >>\nstream\n`), Buffer.alloc(64 * 64, 200), Buffer.from("\nendstream")]),
    ]));
    const image = file("motif.png", grey);
    const empty = file("vide.txt", "");

    const res = await pageInvoke(page, "extract_text_excerpts", { paths: [docx, html, textPdf, scanned, image, empty], maxChars: 2000, ocr: true });
    expect(res.err).toBeUndefined();
    const excerpts = res.ok as Record<string, unknown>[];
    expect(excerpts.slice(0, 3)).toEqual([
      { path: docx, text: "Contrat de location Paris, le 3 mars" },
      { path: html, text: "Bonjour & bienvenue" },
      { path: textPdf, text: "Facture numero 2026-041 du 12 janvier, total 310,00 EUR" },
    ]);
    for (const e of excerpts) {
      const keys = Object.keys(e);
      expect(keys.slice(0, 2)).toEqual(["path", "text"]);
      expect(keys.every((k, i) => ["path", "text", "docLike", "photo"].indexOf(k) >= i)).toBe(true);
      for (const mark of ["docLike", "photo"]) if (mark in e) expect(e[mark]).toBe(true);
    }
    // The rest keep the order of the paths, and the empty file never appears.
    const order = [docx, html, textPdf, scanned, image];
    const positions = excerpts.map((e) => order.indexOf(e.path as string));
    expect(positions.every((p, i) => p >= 0 && (i === 0 || p > positions[i - 1]))).toBe(true);
  });

  it("refuses a budget that is not an unsigned integer, with the exact text", async () => {
    const { page } = await openWindow(host, await browser.newContext());
    const prefix = "invalid args `maxChars` for command `extract_text_excerpts`: ";
    for (const [value, detail] of [
      [-1, "invalid value: integer `-1`, expected u64"],
      [12.5, "invalid type: floating point `12.5`, expected u64"],
    ] as const) {
      expect(await pageInvoke(page, "extract_text_excerpts", { paths: [], maxChars: value })).toEqual({ err: prefix + detail });
    }
  });
});
