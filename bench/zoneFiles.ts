// Generated folders of small files for the move benchmarks, and the shell loop they are compared with.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";

/** `count` small files of four kinds in `home/name` (a folder the pages may change: inside one of the user folders); their paths. */
export function makeZone(home: string, name: string, count: number): string[] {
  const zone = path.join(home, name);
  fs.mkdirSync(zone, { recursive: true });
  return Array.from({ length: count }, (_, i) => {
    const p = path.join(zone, `fichier-${i}.${["pdf", "jpg", "zip", "txt"][i % 4]}`);
    fs.writeFileSync(p, `contenu ${i}`);
    return p;
  });
}

/** Milliseconds a bash script takes over a fresh zone of the same files (its folder is `$1`). */
export function timeShellLoop(home: string, count: number, script: string): number {
  const zone = path.dirname(makeZone(home, "shell", count)[0]);
  const start = performance.now();
  execFileSync("bash", ["-c", script, "bash", zone]);
  return performance.now() - start;
}
