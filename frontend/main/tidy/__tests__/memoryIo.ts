// An in-memory folder tree behind the run's services, with the native move's rules: never
// replace, refuse a missing source, a folder into itself, and a target outside the root.
import type { TidyIo } from "../tidyIo";

type Node = { kind: "file" | "dir" | "fifo"; content?: string } | { kind: "link"; target: string };

const parent = (p: string) => p.slice(0, Math.max(0, p.lastIndexOf("/"))) || "/";
const name = (p: string) => p.slice(p.lastIndexOf("/") + 1);

export class MemoryIo implements TidyIo {
  nodes = new Map<string, Node>();
  hidden = new Map<string, string[]>();
  counts: Record<string, number>[] | "fail" = [];
  desktop = "";
  failMoves = new Set<string>();
  failWith = "copy_failed:busy";
  ignored: string[] = [];
  renamed: { from: string; to: string }[] = [];
  /** Called before each move; may change the tree (a file appearing at the target, say). */
  beforeMove: (from: string, to: string, index: number) => void | Promise<void> = () => undefined;
  moves = 0;
  /** List commands asked. */
  listCalls = 0;
  foldCase = false;

  constructor(tree: Record<string, string | null> = {}) {
    this.nodes.set("/", { kind: "dir" });
    for (const [p, content] of Object.entries(tree)) this.add(p, content);
  }

  private key(p: string): string {
    if (!this.foldCase) return p;
    for (const k of this.nodes.keys()) if (k.toLowerCase() === p.toLowerCase()) return k;
    return p;
  }

  add(path: string, content: string | null): void {
    this.mkdirSync(parent(path));
    this.nodes.set(path, content === null ? { kind: "dir" } : { kind: "file", content });
  }

  private mkdirSync(path: string): void {
    if (path === "/" || this.nodes.has(path)) return;
    this.mkdirSync(parent(path));
    this.nodes.set(path, { kind: "dir" });
  }

  files(): Record<string, string> {
    const out: Record<string, string> = {};
    for (const [p, n] of this.nodes) if (n.kind === "file") out[p] = n.content ?? "";
    return out;
  }

  dirs(): string[] {
    return [...this.nodes].filter(([, n]) => n.kind === "dir").map(([p]) => p).sort();
  }

  async readDir(path: string) {
    if (this.nodes.get(this.key(path))?.kind !== "dir") throw `Le chemin n'existe pas: ${path}`;
    return [...this.nodes]
      .filter(([p]) => p !== "/" && parent(p) === this.key(path))
      .map(([p, n]) => ({ name: name(p), isDirectory: n.kind === "dir", isFile: n.kind === "file", isSymlink: n.kind === "link" }));
  }

  async stat(path: string) {
    let n = this.nodes.get(this.key(path));
    if (n?.kind === "link") n = this.nodes.get(n.target);
    if (!n) throw "not_found";
    return { isFile: n.kind === "file", isDirectory: n.kind === "dir", isSymlink: false, size: 0, mtime: null, atime: null, birthtime: null, readonly: false };
  }

  async exists(path: string) {
    return this.nodes.has(this.key(path));
  }

  async mkdir(path: string) {
    if (this.nodes.has(path) && this.nodes.get(path)!.kind !== "dir") throw "exists";
    this.mkdirSync(path);
  }

  async hiddenNames(path: string) {
    return this.hidden.get(path) ?? [];
  }

  async folderFormatCounts(_paths: string[]) {
    if (this.counts === "fail") throw "scan_failed:boom";
    return this.counts;
  }

  async moveFileSafe({ from, to, root }: { from: string; to: string; root: string | null; restore?: boolean }) {
    await this.beforeMove(from, to, this.moves++);
    const src = this.key(from);
    if (!this.nodes.has(src)) throw "not_found";
    if (this.nodes.has(this.key(to))) throw "exists";
    if (to === from || to.startsWith(`${from}/`)) throw "invalid_target";
    if (root && !(to === root || to.startsWith(`${root}/`))) throw "outside_root";
    if (this.failMoves.has(from)) throw this.failWith;
    this.mkdirSync(parent(to));
    for (const [p, n] of [...this.nodes]) {
      if (p === src || p.startsWith(`${src}/`)) {
        this.nodes.delete(p);
        this.nodes.set(to + p.slice(src.length), n);
      }
    }
    return to;
  }

  // The list command answers each move in turn, as the core does.
  async moveFilesSafe({ from, to, root }: { from: string[]; to: string[]; root: string | null }) {
    this.listCalls++;
    const out: ({ ok: string } | { error: string })[] = [];
    for (const [i, source] of from.entries()) {
      try {
        out.push({ ok: await this.moveFileSafe({ from: source, to: to[i], root }) });
      } catch (error) {
        out.push({ error: String(error) });
      }
    }
    return out;
  }

  async removeDirIfEmpty(path: string) {
    if (this.nodes.get(path)?.kind !== "dir") return false;
    if ([...this.nodes.keys()].some((p) => p !== path && parent(p) === path)) return false;
    this.nodes.delete(path);
    return true;
  }

  async desktopDir() {
    return this.desktop;
  }

  async ignoreWatchedPaths(paths: string[]) {
    this.ignored.push(...paths);
  }

  renameLibraryPaths(moves: { from: string; to: string }[]) {
    this.renamed.push(...moves);
  }
}
