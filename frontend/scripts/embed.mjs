// Turns the front-end build into the C++ table compiled into the program:
// every file brotli-compressed, identical contents stored once, keys sorted for lookup,
// and the SHA-256 hashes of the scripts for the pages' content-security policy.
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import crypto from "node:crypto";

const [dist, out] = process.argv.slice(2);
if (!dist || !out) {
  console.error("usage: embed.mjs <dist> <out.cpp>");
  process.exit(2);
}

function walk(dir, base = "") {
  const files = [];
  for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
    const rel = `${base}/${e.name}`;
    if (e.isDirectory()) files.push(...walk(path.join(dir, e.name), rel));
    else files.push(rel);
  }
  return files;
}

const keys = walk(dist).sort((a, b) => (Buffer.from(a) < Buffer.from(b) ? -1 : Buffer.from(a) > Buffer.from(b) ? 1 : 0));
const blobs = new Map(); // sha of contents -> index
const blobData = [];
const entries = [];
for (const key of keys) {
  const raw = fs.readFileSync(path.join(dist, key));
  const digest = crypto.createHash("sha256").update(raw).digest("hex");
  if (!blobs.has(digest)) {
    const br = zlib.brotliCompressSync(raw, {
      params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: raw.length },
    });
    blobs.set(digest, blobData.length);
    blobData.push(br);
  }
  entries.push({ key, blob: blobs.get(digest) });
}

const scriptOrder = ["notifier", "folderImport", "main", "appShell"];
const hashes = [];
for (const name of scriptOrder) {
  const key = keys.find((k) => new RegExp(`^/assets/${name}-[^/]+\\.js$`).test(k));
  if (!key) continue;
  const raw = fs.readFileSync(path.join(dist, key));
  hashes.push(`'sha256-${crypto.createHash("sha256").update(raw).digest("base64")}'`);
}

// Each page's inline scripts, allowed by their hash: the text between the tags, exactly.
const pageHashes = [];
for (const page of ["/index.html", "/notifier.html"]) {
  const html = keys.includes(page) ? fs.readFileSync(path.join(dist, page), "utf8") : "";
  const inline = [...html.matchAll(/<script(?![^>]*\bsrc=)[^>]*>([\s\S]*?)<\/script>/g)].map((m) => m[1]).filter((body) => body.trim() !== "");
  pageHashes.push({ page, hashes: inline.map((body) => `'sha256-${crypto.createHash("sha256").update(body, "utf8").digest("base64")}'`) });
}

const cstr = (s) => JSON.stringify(s); // valid C++ for our ASCII-or-UTF-8 keys
let cpp = `// Generated from the front-end build; do not edit.
#include "context/embedded.h"

namespace vantry::context {
namespace {
`;
blobData.forEach((b, i) => {
  cpp += `alignas(8) constexpr uint8_t kBlob${i}[] = {`;
  for (let j = 0; j < b.length; j++) cpp += (j % 32 === 0 ? "\n" : "") + b[j] + ",";
  cpp += "\n};\n";
});
cpp += `constexpr EmbeddedFile kFiles[] = {\n`;
for (const e of entries) cpp += `    {${cstr(e.key)}, kBlob${e.blob}, sizeof kBlob${e.blob}},\n`;
cpp += `};\nconstexpr std::string_view kScriptHashes[] = {\n`;
for (const h of hashes) cpp += `    ${cstr(h)},\n`;
if (hashes.length === 0) cpp += `    "",\n`;
cpp += `};
${pageHashes.map((p, i) => `constexpr std::string_view kPage${i}Hashes[] = {${p.hashes.map(cstr).join(", ") || '""'}};`).join("\n")}
constexpr PageHashes kPageHashes[] = {${pageHashes.map((p, i) => `{${cstr(p.page)}, std::span<const std::string_view>(kPage${i}Hashes, ${p.hashes.length})}`).join(", ")}};
const EmbeddedFileTable kTable{kFiles, std::span<const std::string_view>(kScriptHashes, ${hashes.length}), kPageHashes};
}  // namespace

const EmbeddedFileTable& generated_files() { return kTable; }

}  // namespace vantry::context
`;
fs.mkdirSync(path.dirname(out), { recursive: true });
fs.writeFileSync(out, cpp);
console.log(`embed: ${entries.length} files, ${blobData.length} distinct, ${blobData.reduce((n, b) => n + b.length, 0)} compressed bytes`);
