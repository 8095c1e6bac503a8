// Placement and the mover together over a fake disk: what happens when the disk changes between
// the reading and the moves.
import { beforeEach, describe, expect, it, vi } from "vitest";
import { FakeBridge } from "./__tests__/fakeBridge";

let bridge = new FakeBridge();
vi.mock("../../appShell/ipc", async () => (await import("./__tests__/fakeBridge")).ipcFollowing(() => bridge));

const { classifyBatch } = await import("./placement");
const { applyAutoSortMoves } = await import("./mover");
const { template } = await import("./__tests__/testFixtures");

const INVOICE = "Plomberie Girard SARL\nFACTURE N° 2024-118\nDate de facture : 12/03/2024\nClient : Dupont\nMontant HT : 890,00 €  TVA 10 % : 89,00 €\nTotal TTC : 979,00 €";
let root = "";
let n = 0;

beforeEach(() => {
  bridge = new FakeBridge();
  localStorage.clear();
  // A fresh root each time: client trees are kept for a while by path.
  root = `/c${n++}`;
  bridge.on("extract_text_excerpts", ({ paths }) => (paths as string[]).map((path) => ({ path, text: INVOICE })));
  bridge.mkdirs(`${root}/Dupont/Factures`);
  bridge.mkdirs(`${root}/Martin`);
  bridge.write("/dl/facture.pdf", "%PDF new");
  vi.spyOn(console, "info").mockImplementation(() => undefined);
  vi.spyOn(console, "error").mockImplementation(() => undefined);
});

const entry = () => ({
  categoryId: "dl",
  mode: "auto" as const,
  path: "/dl",
  label: "dl",
  preset: template({ destinationRoot: root, reading: { enabled: true, subfolderBy: "group", rename: false, ai: false } }),
});

describe("placement carried out", () => {
  it.each([
    ["a file of the same name is already there", () => bridge.write(`${root}/Dupont/Factures/facture.pdf`, "%PDF old"), "facture (1).pdf"],
    ["the client folder was removed after the reading", () => bridge.files.forEach((_, p) => p.startsWith(`${root}/Dupont`) && bridge.files.delete(p)), "facture.pdf"],
  ])("%s: the document lands once in its client's folder, nothing overwritten", async (_, change, placedName) => {
    const { moves } = await classifyBatch([{ path: "/dl/facture.pdf", name: "facture.pdf" }], entry(), { ai: false });
    expect(moves.map((m) => m.targetDir)).toEqual([`${root}/Dupont/Factures`]);
    change();
    const existing = bridge.snapshot()[`${root}/Dupont/Factures/facture.pdf`];
    const run = await applyAutoSortMoves(moves, entry());
    expect(run?.files.map((f) => f.destination)).toEqual([`${root}/Dupont/Factures/${placedName}`]);
    const after = bridge.snapshot();
    expect(after[`${root}/Dupont/Factures/${placedName}`]).toBe("%PDF new");
    expect(Object.values(after).filter((c) => c === "%PDF new")).toHaveLength(1);
    if (existing !== undefined) expect(after[`${root}/Dupont/Factures/facture.pdf`]).toBe(existing);
    expect(Object.keys(after).filter((p) => p.startsWith(`${root}/Martin`))).toEqual([]);
  });
});
