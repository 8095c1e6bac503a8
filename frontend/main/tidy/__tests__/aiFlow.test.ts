// The AI-assisted tidy's controller: its main button, the analysis, the proposals' generations,
// the run with its refusals and roll-back, and what is kept across the page's unmount.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DEFAULT_TIDY_OPTIONS } from "../../tidy-engine/options";
import type { DocumentFacts } from "../../tidy-engine/readerTypes";
import { flowPath, isInside } from "../aiApply";
import { MOVE_SLICE } from "../moveList";
import { flowStep, mainButton } from "../aiFlowButton";
import type { AiFlowView } from "../aiFlowController";
import { INVENTORY_ITEM_LIMIT, isMissingInventoryCommand, walkInventoryFallback } from "../aiInventory";
import { inventoryOf, LocalAIError, makeFlow, move, proposal, settle, t } from "./aiFlowKit";
import { historyAsAKillLeavesIt } from "./storedHistory";

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const FILES = { "/z/a.pdf": "A", "/z/b.jpg": "B", "/z/c.mp3": "C" };

/** A flow in "proposals" with the given proposal actions (made by the stub engine). */
async function atProposals(actions: ReturnType<typeof move>[], tree: Record<string, string | null> = FILES) {
  const kit = makeFlow(tree);
  kit.engine.proposals = [proposal("simple", []), proposal("harmonized", actions), proposal("advanced", [])];
  kit.flow.enterAiTidy();
  kit.flow.mainAction();
  await settle(vi);
  expect(kit.flow.get().stage).toBe("proposals");
  expect(kit.flow.get().proposals).toHaveLength(3);
  return kit;
}

describe("main button", () => {
  const base: Pick<AiFlowView, "stage" | "generating" | "zonePath" | "structureChoice" | "chosenStructurePath" | "proposals" | "lastExecutedActionId" | "progress" | "label"> = {
    stage: "initial",
    generating: false,
    zonePath: "/z",
    structureChoice: "detected",
    chosenStructurePath: "",
    proposals: [],
    lastExecutedActionId: null,
    progress: 0,
    label: "",
  };
  const moving = [proposal("harmonized", [move("/z/a", "/z/Documents/a")])];
  const still = [proposal("harmonized", [{ type: "create_folder", from: "/z", to: "/z/Documents" }])];
  const idle = { running: false, percent: 0 };
  it.each([
    ["initial", {}, false, idle, "rgRunAnalysis", false, 1],
    ["initial busy", {}, true, idle, "rgRunAnalysis", true, 1],
    ["initial without zone", { zonePath: "" }, false, idle, "rgRunAnalysis", true, 1],
    ["analyzing, no label", { stage: "analyzing" }, true, idle, "rgAnalyzingNow", true, 2],
    ["analyzing with label", { stage: "analyzing", label: "Step", progress: 40 }, true, idle, "Step", true, 2],
    ["structure", { stage: "structure" }, false, idle, "continue", false, 2],
    ["structure, choose without path", { stage: "structure", structureChoice: "choose" }, false, idle, "continue", true, 2],
    ["structure, choose with path", { stage: "structure", structureChoice: "choose", chosenStructurePath: "/r" }, false, idle, "continue", false, 2],
    ["proposals generating", { stage: "proposals", generating: true }, true, idle, "rgGenProposals", true, 3],
    ["proposals with a move", { stage: "proposals", proposals: moving }, false, idle, "rgRun", false, 3],
    ["proposals without a move", { stage: "proposals", proposals: still }, false, idle, "rgNothingToMoveCta", true, 3],
    ["organizing", { stage: "organizing" }, true, idle, "rgInProgress", true, 3],
    ["run applied", { stage: "proposals", proposals: moving, lastExecutedActionId: "e1" }, false, idle, "rgCancelRanging", false, 4],
    ["run applied, undo running", { stage: "proposals", lastExecutedActionId: "e1" }, true, { running: true, percent: 30 }, 'rgUndoingPct{"pct":30}', true, 4],
  ] as const)("%s", (_name, change, busy, undo, label, disabled, step) => {
    const s = { ...base, ...change };
    const b = mainButton(s, busy, undo, t);
    expect([b.label, b.disabled, flowStep(s)]).toEqual([label, disabled, step]);
  });

  it("fills the bar with the progress while in progress, and with the undo's percentage during an undo", () => {
    expect(mainButton({ ...base, stage: "analyzing", progress: 40 }, true, { running: false, percent: 0 }, t).percent).toBe(40);
    expect(mainButton({ ...base, stage: "proposals", progress: 40 }, false, { running: false, percent: 0 }, t).percent).toBe(0);
    expect(mainButton({ ...base, stage: "proposals" }, true, { running: true, percent: 70 }, t).percent).toBe(70);
  });
});

describe("analysis", () => {
  it("opens the consent first when it was never answered; cancel starts nothing; keep gives 3 steps, off gives 2", async () => {
    for (const [answer, steps, reads] of [
      ["on", 3, true],
      ["off", 2, false],
    ] as const) {
      const kit = makeFlow(FILES, { reading: null });
      kit.flow.enterAiTidy();
      kit.flow.mainAction();
      expect(kit.flow.get().consentOpen).toBe(true);
      kit.flow.answerConsent(null);
      await settle(vi);
      expect([kit.flow.get().consentOpen, kit.flow.get().stage, kit.state.scans]).toEqual([false, "initial", 0]);
      kit.flow.mainAction();
      kit.flow.answerConsent(answer);
      expect(kit.flow.get().label).toBe(`rgStepOf{"n":1,"total":${steps},"label":"rgInventory"}`);
      await settle(vi);
      expect(kit.services.readingChoice()).toBe(answer);
      expect(kit.engine.analyses[0].options.readContent).toBe(reads);
      expect(kit.flow.get().stage).toBe("proposals");
    }
  });

  it.each([
    ["reading turned off from the install dialog", "off", 2],
    ["the install dialog closed", "on", 1],
  ] as const)("a local AI refusal while reading, with %s: analysed again without reading, or back to the start", async (_n, after, analyses) => {
    const kit = makeFlow(FILES);
    kit.engine.analyze = async (_items, options) => {
      if (options.readContent) {
        kit.services.setReading(after);
        throw new LocalAIError("cancelled");
      }
      return { existingFolders: [], structureDetected: false };
    };
    kit.flow.enterAiTidy();
    kit.flow.mainAction();
    await settle(vi);
    expect(kit.engine.analyses.map((a) => a.options.readContent)).toEqual([true, false].slice(0, analyses));
    expect(kit.flow.get().stage).toBe(analyses === 2 ? "proposals" : "initial");
    expect(kit.rec.status).toEqual([]);
  });

  it.each([
    ["an empty folder", { "/z": null }, null, "rgReadEmpty"],
    ["a folder that keeps changing", FILES, "grow", "rgReadUnstable"],
    ["a scan error", FILES, "fail", "rgReadFailed"],
    ["a zone that is a file", { "/z": "I am a file" }, null, "rgReadFailed"],
  ] as const)("%s: its status, back to the start", async (_name, tree, scan, key) => {
    const kit: ReturnType<typeof makeFlow> = makeFlow(tree as Record<string, string | null>, {
      scan:
        scan === null
          ? undefined
          : async () => {
              if (scan === "fail") throw "scan_failed:io";
              kit.io.add(`/z/new${kit.state.scans}.txt`, "x");
              return inventoryOf(kit.io, "/z");
            },
    });
    kit.flow.enterAiTidy();
    kit.flow.mainAction();
    await settle(vi);
    expect(kit.rec.status).toEqual([[key, "error"]]);
    expect([kit.flow.get().stage, kit.flow.get().label, kit.flow.get().progress]).toEqual(["initial", "", 0]);
  });

  it("walks the folder itself when the inventory command is missing", async () => {
    expect(["Command scan_directory_inventory not found", "unknown command", "scan_directory_inventory: unknown"].every(isMissingInventoryCommand)).toBe(true);
    expect(isMissingInventoryCommand("Le chemin n'existe pas: /z")).toBe(false);
    const kit = makeFlow({ ...FILES, "/z/.hidden": "H", "/z/sub/x.txt": "X" }, {
      scan: async () => {
        throw "Command scan_directory_inventory not found";
      },
    });
    kit.flow.enterAiTidy();
    kit.flow.mainAction();
    await settle(vi);
    const items = kit.engine.analyses[0].items;
    expect(items.map((i) => [i.path, i.depth, i.isDir]).sort()).toEqual(
      [
        ["/z/.hidden", 1, false],
        ["/z/a.pdf", 1, false],
        ["/z/b.jpg", 1, false],
        ["/z/c.mp3", 1, false],
        ["/z/sub", 1, true],
        ["/z/sub/x.txt", 2, false],
      ].sort(),
    );
    expect(items.find((i) => i.name === "a.pdf")?.extension).toBe("pdf");
  });

  it("the fallback walk stops at 6 levels, skips heavy folders and stops taking folders at 20,000 items", async () => {
    const deep: Record<string, string | null> = { "/z/node_modules/m.js": "m", "/z/Build/b.o": "b" };
    deep[`/z/${["1", "2", "3", "4", "5", "6", "7"].join("/")}/f.txt`] = "f";
    const kit = makeFlow(deep);
    const read = await walkInventoryFallback("/z", { scanInventory: async () => ({}) as never, readDir: kit.io.readDir.bind(kit.io), stat: kit.io.stat.bind(kit.io) }, () => true);
    const paths = read.items.map((i) => i.path);
    expect(paths).toContain("/z/node_modules");
    expect(paths).not.toContain("/z/node_modules/m.js");
    expect(paths).not.toContain("/z/Build/b.o");
    expect(paths).toContain("/z/1/2/3/4/5/6");
    expect(paths).not.toContain("/z/1/2/3/4/5/6/7");

    const many: { name: string }[] = Array.from({ length: 150 }, (_, i) => ({ name: `d${i}` }));
    const big = await walkInventoryFallback(
      "/z",
      {
        scanInventory: async () => ({}) as never,
        readDir: async (p) => (p === "/z" ? many : Array.from({ length: 150 }, (_, i) => ({ name: `f${i}` }))),
        stat: async (p) => ({ isDirectory: /\/d\d+$/.test(p), size: 1, mtime: null, birthtime: null }),
      },
      () => true,
    );
    expect(big.items.length).toBeGreaterThanOrEqual(INVENTORY_ITEM_LIMIT);
    expect(big.items.length).toBeLessThan(INVENTORY_ITEM_LIMIT + 150);
  });

  it.each([
    ["a local AI error ends without a message", new LocalAIError("cancelled"), []],
    ["another engine error shows its status", new Error("boom"), [['rgAnalyzeFailed{"error":"Error: boom"}', "error"]]],
  ])("%s", async (_name, error, status) => {
    const kit = makeFlow(FILES);
    kit.engine.analyze = async () => {
      throw error;
    };
    kit.flow.enterAiTidy();
    kit.flow.mainAction();
    await settle(vi);
    expect(kit.flow.get().stage).toBe("initial");
    expect(kit.rec.status).toEqual(status);
  });

  it.each([
    ["2 folders go straight to the proposals", 2, "proposals", null],
    ["3 folders ask for the structure", 3, "structure", 3],
    ["more than 12 names are cut", 15, "structure", 12],
  ] as const)("%s", async (_name, n, stage, shown) => {
    const tree: Record<string, string | null> = { ...FILES };
    for (let i = 0; i < n; i++) tree[`/z/F${i}`] = null;
    const kit = makeFlow(tree);
    kit.flow.enterAiTidy();
    kit.flow.mainAction();
    await settle(vi);
    expect(kit.flow.get().stage).toBe(stage);
    expect(kit.flow.get().detectedStructure?.folders.length ?? null).toBe(shown);
  });
});

describe("generations", () => {
  it("leaving during the analysis drops its late result", async () => {
    const kit = makeFlow(FILES);
    let finish: (r: { existingFolders: string[]; structureDetected: boolean }) => void = () => undefined;
    kit.engine.analyze = () => new Promise((r) => (finish = r));
    kit.flow.enterAiTidy();
    kit.flow.mainAction();
    await settle(vi);
    expect(kit.flow.get().stage).toBe("analyzing");
    expect(kit.engine.analyses[0].options.isCancelled?.()).toBe(false);
    kit.flow.leaveAiTidy();
    expect(kit.engine.analyses[0].options.isCancelled?.()).toBe(true);
    finish({ existingFolders: [], structureDetected: false });
    await settle(vi);
    expect([kit.flow.get().on, kit.flow.get().stage, kit.engine.generations]).toEqual([false, "initial", 0]);
    expect(kit.rec.selected.at(-1)).toBe("downloads");
  });

  it("an options change during a generation makes one new generation afterwards", async () => {
    const kit = makeFlow(FILES);
    const gates: (() => void)[] = [];
    kit.engine.propose = () => new Promise((r) => gates.push(() => r([proposal("harmonized", [move("/z/a.pdf", "/z/Documents/a.pdf")])])));
    kit.flow.enterAiTidy();
    kit.flow.mainAction();
    await settle(vi);
    expect(kit.engine.generations).toBe(1);
    kit.flow.updateTidyOptions({ ...DEFAULT_TIDY_OPTIONS, renameImages: true });
    kit.flow.updateTidyOptions({ ...DEFAULT_TIDY_OPTIONS, renameOthers: true });
    expect(kit.engine.generations).toBe(1);
    gates[0]();
    await settle(vi);
    expect(kit.engine.generations).toBe(2);
    gates[1]();
    await settle(vi);
    expect(kit.engine.generations).toBe(2);
    expect(kit.flow.get().proposalsOptionsKey).toContain("|0|1|");
    expect(kit.state.options.renameOthers).toBe(true);
  });

  it("a failed generation is not tried again for the same options; other options or the main button try again", async () => {
    const kit = makeFlow(FILES);
    kit.engine.propose = async () => {
      throw new Error("engine down");
    };
    kit.flow.enterAiTidy();
    kit.flow.mainAction();
    await settle(vi);
    await settle(vi);
    expect(kit.engine.generations).toBe(1);
    expect(kit.rec.status).toEqual([['rgGenProposalsError{"error":"Error: engine down"}', "error"]]);
    kit.flow.updateTidyOptions({ ...DEFAULT_TIDY_OPTIONS, renameImages: true });
    await settle(vi);
    expect(kit.engine.generations).toBe(2);
    kit.flow.mainAction();
    await settle(vi);
    expect(kit.engine.generations).toBe(3);
    expect(kit.flow.get().stage).toBe("proposals");
  });
});

const facts = (issuer: string): DocumentFacts => ({ issuer, typeId: "facture" }) as unknown as DocumentFacts;

describe("applying a proposal", () => {
  it("nothing kept or all excluded: its status, nothing moved", async () => {
    const empty = makeFlow(FILES);
    empty.engine.proposals = [proposal("simple", [move("/z/a.pdf", "/z/Documents/a.pdf")]), proposal("harmonized", [{ type: "create_folder", from: "/z", to: "/z/X" }])];
    empty.flow.enterAiTidy();
    empty.flow.mainAction();
    await settle(vi);
    empty.flow.mainAction();
    await settle(vi);
    expect(empty.rec.status.at(-1)).toEqual(["rgNothingToMove", "error"]);

    const kit = await atProposals([move("/z/a.pdf", "/z/Documents/a.pdf")]);
    kit.flow.toggleExcluded(["/z/a.pdf"], true);
    kit.flow.mainAction();
    await settle(vi);
    expect(kit.rec.status.at(-1)).toEqual(["rgNothingSelected", "error"]);
    expect(kit.flow.get().stage).toBe("proposals");
    expect(kit.io.files()).toEqual(FILES);
    expect(kit.history.get()).toEqual([]);
  });

  it("moves every kept row, gives an existing target the next free name and passes over a vanished source", async () => {
    const kit = await atProposals(
      [move("/z/a.pdf", "/z/Documents/a.pdf"), move("/z/b.jpg", "/z/Images/b.jpg"), move("/z/gone.txt", "/z/Autres/gone.txt")],
      { ...FILES, "/z/gone.txt": "G" },
    );
    kit.io.nodes.delete("/z/gone.txt");
    kit.io.add("/z/Images/b.jpg", "OTHER");
    kit.flow.mainAction();
    expect(kit.rec.confirms).toEqual(["ai-organize"]);
    await settle(vi);
    expect(kit.io.files()).toEqual({ "/z/c.mp3": "C", "/z/Documents/a.pdf": "A", "/z/Images/b.jpg": "OTHER", "/z/Images/b (1).jpg": "B" });
    expect(kit.rec.toasts.at(-1)?.description).toBe('rgDoneCount{"n":2}');
    const entry = kit.history.get()[0];
    expect([entry.id, entry.categoryName, entry.presetName, entry.filesCount]).toEqual([kit.flow.get().lastExecutedActionId, "Vantry AI", "P-harmonized", 2]);
    expect(kit.flow.get().stage).toBe("proposals");
  });

  it("sends the moves a slice at a time, each slice in the history before its call; two rows on one name are numbered in row order", async () => {
    const names = Array.from({ length: MOVE_SLICE + 2 }, (_, i) => `f${i}.pdf`);
    const tree = Object.fromEntries([...names.map((n) => [`/z/${n}`, n]), ["/z/x/same.pdf", "X"], ["/z/y/same.pdf", "Y"]]);
    const kit = await atProposals([...names.map((n) => move(`/z/${n}`, `/z/Documents/${n}`)), move("/z/x/same.pdf", "/z/Docs/same.pdf"), move("/z/y/same.pdf", "/z/Docs/same.pdf")], tree);
    const seen: number[] = [];
    kit.io.beforeMove = () => {
      const entry = historyAsAKillLeavesIt()[0];
      seen.push((entry?.files.length ?? 0) + (entry?.unconfirmed?.length ?? 0));
    };
    kit.flow.mainAction();
    await settle(vi);
    expect(kit.io.listCalls).toBe(2);
    // Every move of a slice is already in the entry, made or planned, when the first is made.
    expect(seen[0]).toBe(MOVE_SLICE);
    expect(seen.at(-1)).toBe(names.length + 2);
    expect([kit.io.files()["/z/Docs/same.pdf"], kit.io.files()["/z/Docs/same (1).pdf"]]).toEqual(["X", "Y"]);
    const entry = kit.history.get()[0];
    expect([entry.filesCount, entry.unconfirmed, entry.inProgress]).toEqual([names.length + 2, undefined, undefined]);
  });

  it("a name that is not UTF-8 (shown with U+FFFD) is a counted failure, not a vanished file", async () => {
    const kit = await atProposals([move("/z/a.pdf", "/z/Documents/a.pdf"), move("/z/b\uFFFD.jpg", "/z/Images/b\uFFFD.jpg")]);
    kit.flow.mainAction();
    await settle(vi);
    expect(kit.rec.toasts.at(-1)?.description).toBe('rgDoneWithErrors{"n":1,"errors":1}');
  });

  it("a move error is counted and reported with the errors, not as a success", async () => {
    const kit = await atProposals([move("/z/a.pdf", "/z/Documents/a.pdf"), move("/z/b.jpg", "/z/Images/b.jpg")]);
    kit.io.failMoves.add("/z/b.jpg");
    kit.flow.mainAction();
    await settle(vi);
    expect(kit.rec.toasts.at(-1)?.description).toBe('rgDoneWithErrors{"n":1,"errors":1}');
    expect(kit.io.files()["/z/b.jpg"]).toBe("B");
  });

  it.each([
    ["a '..' target", move("/z/a.pdf", "/z/Documents/../../outside/a.pdf")],
    ["a '.' folder", move("/z/a.pdf", "/z/./Documents/a.pdf")],
    ["a source outside the zone", move("/elsewhere/a.pdf", "/z/Documents/a.pdf")],
    ["a target outside the zone", move("/z/a.pdf", "/zz/Documents/a.pdf")],
  ])("%s: no folder made, no move, one counted failure", async (_name, action) => {
    const kit = await atProposals([action, move("/z/c.mp3", "/z/Audio/c.mp3")], { ...FILES, "/elsewhere/a.pdf": "E" });
    const dirsBefore = kit.io.dirs();
    kit.flow.mainAction();
    await settle(vi);
    expect(kit.io.dirs().filter((d) => !dirsBefore.includes(d))).toEqual(["/z/Audio"]);
    expect(kit.io.files()["/z/a.pdf"]).toBe("A");
    expect(kit.io.files()["/elsewhere/a.pdf"]).toBe("E");
    expect(kit.rec.toasts.at(-1)?.description).toBe('rgDoneWithErrors{"n":1,"errors":1}');
  });

  it("a renamed row holding a separator is refused", async () => {
    const kit = await atProposals([move("/z/a.pdf", "/z/Documents/a.pdf")]);
    kit.flow.rename("/z/a.pdf", "../x.pdf");
    kit.flow.mainAction();
    await settle(vi);
    expect(kit.io.files()["/z/a.pdf"]).toBe("A");
    expect(kit.rec.status.at(-1)?.[0]).toBe("rgNothingMoved");
  });

  it("learns only hand moves of files with facts to an offered folder; files the library only with facts; removes merged folders when empty", async () => {
    const kit = await atProposals(
      [
        move("/z/a.pdf", "/z/Documents/Factures/a.pdf"),
        move("/z/b.jpg", "/z/Images/b.jpg"),
        move("/z/d.pdf", "/z/Documents/Banque/d.pdf"),
        move("/z/e.pdf", "/z/Documents/Banque/e.pdf"),
        move("/z/Old/f.pdf", "/z/Documents/f.pdf", { mergeFrom: "/z/Old" }),
      ],
      { ...FILES, "/z/d.pdf": "D", "/z/e.pdf": "E", "/z/Old/f.pdf": "F" },
    );
    kit.engine.facts.set("/z/a.pdf", facts("EDF"));
    kit.engine.facts.set("/z/d.pdf", facts("Banque Postale"));
    kit.engine.facts.set("/z/e.pdf", facts("Orange"));
    kit.flow.move("/z/a.pdf", "Documents/Banque");
    kit.flow.move("/z/e.pdf", "Documents/Invented");
    kit.flow.mainAction();
    await settle(vi);
    expect(kit.io.files()["/z/Documents/Banque/a.pdf"]).toBe("A");
    expect(kit.rec.learned).toHaveLength(1);
    expect(kit.rec.learned[0].map((l) => [l.key, l.folder])).toEqual([["i:edf", "Banque"]]);
    const library = kit.rec.library[0] as { from: string; to: string; source: string }[];
    expect(library.map((m) => [m.from, m.to, m.source])).toEqual([
      ["/z/a.pdf", "/z/Documents/Banque/a.pdf", "/z"],
      ["/z/d.pdf", "/z/Documents/Banque/d.pdf", "/z"],
      ["/z/e.pdf", "/z/Documents/Invented/e.pdf", "/z"],
    ]);
    expect(kit.io.nodes.has("/z/Old")).toBe(false);
  });

  it("a cancel at the folder step returns to the proposals with no history entry", async () => {
    const kit = await atProposals([move("/z/a.pdf", "/z/Documents/a.pdf")]);
    const mkdir = kit.io.mkdir.bind(kit.io);
    kit.io.mkdir = async (p) => {
      await mkdir(p);
      kit.flow.stopAndRestore();
    };
    kit.flow.mainAction();
    await settle(vi);
    expect(kit.flow.get().stage).toBe("proposals");
    expect(kit.history.get()).toEqual([]);
    expect(kit.io.files()).toEqual(FILES);
  });

  it.each([
    ["stop and restore", "stop"],
    ["leave", "leave"],
  ] as const)("a cancel during the moves (%s) finishes the entry and puts every file back", async (_name, how) => {
    const kit = await atProposals([move("/z/a.pdf", "/z/Documents/a.pdf"), move("/z/b.jpg", "/z/Images/b.jpg"), move("/z/c.mp3", "/z/Audio/c.mp3")]);
    let release: () => void = () => undefined;
    kit.io.beforeMove = (_f, _t, i) => (i === 1 ? new Promise<void>((r) => (release = r)) : undefined);
    kit.flow.mainAction();
    await settle(vi);
    expect(kit.flow.get().running).toBe(true);
    if (how === "stop") kit.flow.stopAndRestore();
    else kit.flow.leaveAiTidy();
    // Still busy until the roll-back has begun: nothing may read the page as idle in between.
    expect(kit.flow.isBusy()).toBe(true);
    release();
    await settle(vi);
    expect(kit.rec.rollBacks).toHaveLength(1);
    expect(kit.io.files()).toEqual(FILES);
    expect(kit.history.get()[0].inProgress).toBeUndefined();
    expect(kit.flow.isBusy()).toBe(false);
    expect(kit.flow.get().stage).toBe(how === "stop" ? "proposals" : "initial");
    expect(kit.flow.get().on).toBe(how === "stop");
    expect(kit.flow.get().lastExecutedActionId).toBeNull();
  });

  it("after a run the main button undoes it and the flow starts again with the same folder", async () => {
    const kit = await atProposals([move("/z/a.pdf", "/z/Documents/a.pdf")]);
    kit.flow.mainAction();
    await settle(vi);
    expect(kit.flow.get().lastExecutedActionId).not.toBeNull();
    kit.flow.mainAction();
    await settle(vi);
    expect(kit.io.files()).toEqual(FILES);
    expect([kit.flow.get().stage, kit.flow.get().zonePath, kit.flow.get().lastExecutedActionId]).toEqual(["initial", "/z", null]);
  });
});

describe("going back from the proposals", () => {
  const TREE = { "/z/a.pdf": "A", "/z/b.jpg": "B", "/z/Un": null, "/z/Deux": null, "/z/Trois": null };

  it("the stepper goes back to the structure choice without a second analysis; another choice makes the proposals again", async () => {
    const kit = await (async () => {
      const k = makeFlow(TREE);
      k.engine.proposals = [proposal("simple", []), proposal("harmonized", [move("/z/a.pdf", "/z/Un/a.pdf")]), proposal("advanced", [])];
      k.flow.enterAiTidy();
      k.flow.mainAction();
      await settle(vi);
      expect(k.flow.get().stage).toBe("structure");
      k.flow.mainAction();
      await settle(vi);
      return k;
    })();
    expect([kit.flow.get().stage, kit.engine.generations, kit.engine.analyses.length]).toEqual(["proposals", 1, 1]);
    kit.flow.rename("/z/a.pdf", "Mine.pdf");
    expect([kit.flow.canGoBackTo(1), kit.flow.canGoBackTo(2), kit.flow.canGoBackTo(3)]).toEqual([true, true, false]);

    // Back and forth on the same choice keeps the proposals and the edits.
    kit.flow.goBackTo(2);
    expect(kit.flow.get().stage).toBe("structure");
    kit.flow.mainAction();
    await settle(vi);
    expect([kit.flow.get().stage, kit.engine.generations, kit.flow.get().overrides]).toEqual(["proposals", 1, { "/z/a.pdf": { name: "Mine.pdf" } }]);

    // Another structure: proposals made again for it, the edits on the old ones gone; no new analysis.
    kit.flow.goBackTo(2);
    kit.flow.setStructureChoice("new");
    kit.flow.mainAction();
    await settle(vi);
    expect([kit.flow.get().stage, kit.engine.generations, kit.flow.get().overrides, kit.engine.analyses.length]).toEqual(["proposals", 2, {}, 1]);
    expect(kit.engine.contexts.at(-1)?.structureChoice).toBe("new");

    // The folder step starts over with the same folder.
    kit.flow.goBackTo(1);
    expect([kit.flow.get().stage, kit.flow.get().zonePath, kit.flow.get().proposals]).toEqual(["initial", "/z", []]);
  });

  it("no way back while busy or once a run was applied", async () => {
    const kit = await atProposals([move("/z/a.pdf", "/z/Documents/a.pdf")]);
    kit.setBusy(true);
    expect([kit.flow.canGoBackTo(1), kit.flow.canGoBackTo(2)]).toEqual([false, false]);
    kit.flow.goBackTo(2);
    expect(kit.flow.get().stage).toBe("proposals");
    kit.setBusy(false);
    kit.flow.mainAction();
    await settle(vi);
    expect(kit.flow.get().lastExecutedActionId).not.toBeNull();
    expect([kit.flow.canGoBackTo(1), kit.flow.canGoBackTo(2)]).toEqual([false, false]);
  });
});

describe("paths", () => {
  it.each([
    ["/z/a", "/z/a"],
    [" /z/a/ ", "/z/a"],
    ["/z/a\\b.pdf", "/z/a\\b.pdf"],
    ["/z/../a", null],
    ["/z/./a", null],
    ["/z//a", null],
    ["z/a", null],
    ["/", "/"],
  ])("%s → %s", (input, out) => expect(flowPath(input)).toBe(out));

  it("inside compares whole segments, letter case counting", () => {
    expect([isInside("/z/a", "/z"), isInside("/z", "/z/"), isInside("/zz/a", "/z"), isInside("/Z/a", "/z")]).toEqual([true, true, false, false]);
  });
});

describe("kept across the page's unmount", () => {
  it("in the proposals the same proposals, overrides and options come back; while busy nothing is kept", async () => {
    const kit = await atProposals([move("/z/a.pdf", "/z/Documents/a.pdf")]);
    kit.flow.rename("/z/a.pdf", "Mine.pdf");
    kit.flow.toggleKeepExt("jpg");
    const saved = kit.flow.savable()!;
    expect(saved.proposals).toBe(kit.flow.get().proposals);
    const again = makeFlow(FILES);
    again.engine.proposals = kit.engine.proposals;
    again.state.options = kit.state.options;
    again.flow.restore(saved);
    await settle(vi);
    expect(again.engine.generations).toBe(0);
    expect([again.flow.get().on, again.flow.get().stage, again.flow.get().overrides, again.flow.get().keepNameExts]).toEqual([
      true,
      "proposals",
      { "/z/a.pdf": { name: "Mine.pdf" } },
      ["jpg"],
    ]);
    expect(again.rec.selected).toEqual([null]);

    let finish: () => void = () => undefined;
    kit.io.beforeMove = () => new Promise<void>((r) => (finish = r));
    kit.flow.mainAction();
    await settle(vi);
    expect(kit.flow.savable()).toBeNull();
    finish();
    await settle(vi);
  });
});
