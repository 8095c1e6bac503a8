// The local AI tests' loopback model source and the seams that point the test host at it.
import { execFileSync } from "node:child_process";
import crypto from "node:crypto";
import fs from "node:fs";
import http from "node:http";
import type { AddressInfo } from "node:net";
import path from "node:path";
import { afterAll } from "vitest";
import { BUILD_DIR, tempDir } from "./harness";

export interface ModelSource {
  readonly model: Buffer;
  readonly base: string;
  /** The Range headers received, in order. */
  readonly ranges: string[];
  /** How many bytes of a body go out before it is held until `release` (Infinity: none held). */
  stallAt: number;
  /** Whether a body has been held. */
  stalled: boolean;
  /** Sends the rest of the held body. */
  release(): void;
}

/** Serves a model of `size` bytes made by `byte`, with byte ranges, until the file's tests end. */
export async function serveModel(size: number, byte: (i: number) => number): Promise<ModelSource> {
  const model = Buffer.alloc(size);
  for (let i = 0; i < size; i++) model[i] = byte(i);
  let rest: () => void = () => {};
  const source = { model, base: "", ranges: [] as string[], stallAt: Infinity, stalled: false, release: () => rest() };
  const server = http.createServer((req, res) => {
    const range = req.headers.range ?? "";
    source.ranges.push(range);
    const m = /^bytes=(\d+)-(\d*)$/.exec(range);
    const start = m ? Number(m[1]) : 0;
    const end = m && m[2] ? Number(m[2]) + 1 : size;
    res.writeHead(m ? 206 : 200, {
      "Content-Length": String(end - start),
      ...(m ? { "Content-Range": `bytes ${start}-${end - 1}/${size}` } : {}),
    });
    const body = model.subarray(start, end);
    const at = source.stallAt;
    if (body.length <= at) return res.end(body);
    res.write(body.subarray(0, at));
    source.stalled = true;
    rest = () => res.end(body.subarray(at));
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  afterAll(() => server.close());
  source.base = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  return source;
}

/**
 * A scratch folder with a system `llama-server` and the seams file for `--local-ai-seams`: the
 * precise profile's model from `source`, 16 GiB of memory and plenty of disk.
 */
export function localAISeams(prefix: string, source: ModelSource): { dataDir: string; seams: string } {
  const scratch = tempDir(prefix);
  const bin = path.join(scratch, "bin");
  fs.mkdirSync(bin);
  fs.writeFileSync(path.join(bin, "llama-server"), "#!/bin/sh\nexit 0\n", { mode: 0o755 });
  const dataDir = path.join(scratch, "data");
  const seams = path.join(scratch, "seams.json");
  fs.writeFileSync(
    seams,
    JSON.stringify({
      dataDir,
      engine: { system: true, searchDirs: [bin], trustedDirs: [bin] },
      models: [
        { url: `${source.base}/precise.gguf`, size: source.model.length, sha256: crypto.createHash("sha256").update(source.model).digest("hex") },
        { url: `${source.base}/light.gguf`, size: 10, sha256: "" },
      ],
      ramBytes: 16 * 2 ** 30,
      freeBytes: 2 ** 40,
      cpuName: "Test CPU",
    }),
  );
  return { dataDir, seams };
}

/**
 * A scratch folder whose AI folder holds the stand-in model server as the installed engine, and
 * the seams file for `--local-ai-seams`: 16 GiB of memory and plenty of disk. Its answers are set
 * in `standin.json` of `engineDir`.
 */
export function standinEngine(prefix: string): { scratch: string; dataDir: string; engineDir: string; seams: string } {
  const scratch = tempDir(prefix);
  const dataDir = path.join(scratch, "data");
  execFileSync(path.join(BUILD_DIR, "vantry_standin"), ["--install-into", path.join(dataDir, "ai")]);
  const engineDir = path.join(dataDir, "ai/engine/b12428-vulkan");
  const seams = path.join(scratch, "seams.json");
  fs.writeFileSync(seams, JSON.stringify({ dataDir, ramBytes: 16 * 2 ** 30, freeBytes: 2 ** 40 }));
  return { scratch, dataDir, engineDir, seams };
}
