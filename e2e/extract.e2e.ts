// Document excerpts through the real core and its document workers, called from a page.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import { describe, expect, it } from "vitest";
import { browser, host, openWindow, pageInvoke, useHost } from "./harness";
import { pdf } from "./pdf";

useHost();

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
    const lines = ["Facture numero 2026-041", "Client : Martin Dupont", "Date : 12 janvier 2026", "Loyer du mois de janvier", "Total 310,00 EUR"];
    const content = "BT /F1 16 Tf 72 760 Td 22 TL " + lines.map((l) => `(${l}) Tj T*`).join(" ") + " ET";
    const textPdf = file("facture.pdf", pdf(content, "<< /Font << /F1 5 0 R >> >>", [Buffer.from("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")]));
    // The same page as a picture (poppler's renderer), and as a PDF holding only that picture.
    execFileSync("pdftoppm", ["-r", "150", "-png", "-singlefile", textPdf, path.join(dir, "photo-facture")]);
    const image = path.join(dir, "photo-facture.png");
    execFileSync("pdftoppm", ["-r", "150", "-gray", "-singlefile", textPdf, path.join(dir, "gris")]);
    const pgm = fs.readFileSync(path.join(dir, "gris.pgm"));
    const [, w, h] = /^P5\s+(\d+)\s+(\d+)\s+255\s/.exec(pgm.subarray(0, 32).toString("latin1"))!.map(Number);
    const pixels = zlib.deflateSync(pgm.subarray(pgm.length - w * h));
    const scanned = file("scan.pdf", pdf("q 595 0 0 842 0 0 cm /Im1 Do Q", "<< /XObject << /Im1 5 0 R >> >>", [
      Buffer.concat([Buffer.from(`<< /Type /XObject /Subtype /Image /Width ${w} /Height ${h} /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode /Length ${pixels.length} >>\nstream\n`), pixels, Buffer.from("\nendstream")]),
    ]));
    const empty = file("vide.txt", "");

    const res = await pageInvoke(page, "extract_text_excerpts", { paths: [docx, html, textPdf, scanned, image, empty], maxChars: 2000, ocr: true });
    expect(res.err).toBeUndefined();
    const excerpts = res.ok as Record<string, unknown>[];
    const flat = lines.join(" ");
    expect(excerpts.map((e) => e.path)).toEqual([docx, html, textPdf, scanned, image]);
    expect(excerpts.slice(0, 3)).toEqual([
      { path: docx, text: "Contrat de location Paris, le 3 mars" },
      { path: html, text: "Bonjour & bienvenue" },
      { path: textPdf, text: flat },
    ]);
    // Recognised: the scanned page as plain text, the picture with its document mark.
    expect(Object.keys(excerpts[3])).toEqual(["path", "text"]);
    expect(excerpts[3].text).toContain("Facture numero 2026-041");
    expect(Object.keys(excerpts[4])).toEqual(["path", "text", "docLike"]);
    expect(excerpts[4].text).toContain("Total 310,00 EUR");
    expect(excerpts[4].docLike).toBe(true);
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
