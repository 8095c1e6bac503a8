import { describe, expect, it } from "vitest";
import type { Language } from "../../appShell/i18n";
import {
  BUILTIN_CATEGORY_DESC_KEYS,
  BUILTIN_CATEGORY_NAME_KEYS,
  BUILTIN_CREATE_CATEGORIES,
  BUILTIN_TEMPLATE_LISTS,
  BUILTIN_TEMPLATE_NAME_KEYS,
  builtinTemplatesOf,
  templateDisplayName,
} from "./catalogue";
import type { FolderNode } from "../shared/folderNode";
import { FOLDER_NAME_TRANSLATIONS, translateFolderName, translateFolderTree } from "./folderNames";

function* walk(nodes: readonly FolderNode[]): Generator<FolderNode> {
  for (const node of nodes) {
    yield node;
    if (node.children) yield* walk(node.children);
  }
}

const allTrees = Object.values(BUILTIN_TEMPLATE_LISTS).flatMap((list) => list.flatMap((t) => t.folders));

// Built-in names that no translation pair covers and that show unchanged in both languages.
const SHOWN_UNCHANGED = new Set([
  "RAW", "UI", "Export", "Docs", "PDF", "Templates", "Instagram", "LinkedIn", "TikTok", "HTML", "Components",
  "build", "data", "logs", "output", "raw", "processed", "errors", "reports", "scripts", "services",
  "contrib", "issues", "releases",
]);

describe("built-in catalogue invariants", () => {
  it("has four categories, each with eight templates, in a fixed order", () => {
    expect(BUILTIN_CREATE_CATEGORIES.map((c) => c.id)).toEqual(["personnel", "office", "design", "developer"]);
    for (const c of BUILTIN_CREATE_CATEGORIES) {
      expect(BUILTIN_TEMPLATE_LISTS[c.id]).toHaveLength(8);
      expect(c.isCustom).toBe(false);
      expect(c.isDeletable).toBe(false);
      expect(BUILTIN_CATEGORY_NAME_KEYS[c.id]).toBeTruthy();
      expect(BUILTIN_CATEGORY_DESC_KEYS[c.id]).toBeTruthy();
    }
  });

  it("gives every built-in node a unique id from one counter starting at 0", () => {
    const ids = [...walk(allTrees)].map((n) => n.id);
    expect(new Set(ids).size).toBe(ids.length);
    expect(ids[0]).toBe("preset-node-0");
    expect([...ids].map((id) => Number(id.replace("preset-node-", ""))).sort((a, b) => a - b)).toEqual(ids.map((_, i) => i));
  });

  it("keeps every built-in folder name either translated or listed as shown unchanged", () => {
    const known = new Set(FOLDER_NAME_TRANSLATIONS.map(([fr]) => fr));
    const strays = [...walk(allTrees)]
      .map((n) => n.name)
      .filter((name) => !known.has(name) && !SHOWN_UNCHANGED.has(name) && !/^\d\d_/.test(name));
    expect(strays).toEqual([]);
  });

  it("holds 141 translation pairs, 78 of which differ, with unique French names", () => {
    expect(FOLDER_NAME_TRANSLATIONS).toHaveLength(141);
    expect(FOLDER_NAME_TRANSLATIONS.filter(([fr, en]) => fr !== en)).toHaveLength(78);
    const french = FOLDER_NAME_TRANSLATIONS.map(([fr]) => fr);
    expect(new Set(french).size).toBe(french.length);
  });

  it("translates both ways: French to English and back gives the French name, except where two pairs share one English name", () => {
    const englishCount = new Map<string, number>();
    for (const [, en] of FOLDER_NAME_TRANSLATIONS) englishCount.set(en, (englishCount.get(en) ?? 0) + 1);
    for (const [fr, en] of FOLDER_NAME_TRANSLATIONS) {
      expect(translateFolderName(fr, "en")).toBe(en);
      if (englishCount.get(en) === 1) expect(translateFolderName(en, "fr")).toBe(fr);
    }
    expect([...englishCount].filter(([, n]) => n > 1).map(([en]) => en).sort()).toEqual(["Accounting", "Insurance"]);
  });

  it("maps 47 template names to 32 dictionary keys and names every built-in template", () => {
    expect(Object.keys(BUILTIN_TEMPLATE_NAME_KEYS)).toHaveLength(47);
    expect(new Set(Object.values(BUILTIN_TEMPLATE_NAME_KEYS)).size).toBe(32);
    for (const list of Object.values(BUILTIN_TEMPLATE_LISTS)) {
      for (const template of list) expect(BUILTIN_TEMPLATE_NAME_KEYS[template.name]).toBeTruthy();
    }
  });
});

describe("builtinTemplatesOf", () => {
  it.each([
    ["personnel", ["Personnel", "Études", "Budget"], [0, 1, 2]],
    ["office", ["Client", "Entreprise", "Marketing"], [0, 1, 3]],
    ["design", ["Photo", "Vidéo", "Graphisme"], [0, 1, 3]],
    ["developer", ["Web dev", "App", "Scripts"], [0, 1, 2]],
    ["mine", [], []],
    ["toString", [], []],
  ])("offers for %s the templates %j in slots %j", (id, names, slots) => {
    const offered = builtinTemplatesOf(id);
    expect(offered.map((t) => t.name)).toEqual(names);
    expect(offered.map((t) => t.slot)).toEqual(slots);
  });

  it("hands out copies, so editing an offered tree leaves the shipped one intact", () => {
    const first = builtinTemplatesOf("office")[1];
    first.folders[0].name = "changed";
    first.folders.push({ id: "x", name: "extra" });
    const again = builtinTemplatesOf("office")[1];
    expect(again.folders.map((f) => f.name)).toEqual(["Compta", "RH", "Contrats", "Rapports"]);
  });
});

describe("folder-name translation", () => {
  it.each<[string, Language, string]>([
    ["Compta", "en", "Accounting"],
    ["Accounting", "fr", "Comptabilité"],
    ["Assurance", "en", "Insurance"],
    ["Insurance", "fr", "Assurances"],
    ["01_Brief", "en", "01_Brief"],
    ["01_Brief", "fr", "01_Brief"],
    ["RAW", "en", "RAW"],
    ["Templates", "fr", "Templates"],
    ["budget", "en", "budget"],
    ["factures", "en", "factures"],
    ["Documents", "en", "Documents"],
    ["Invoices", "fr", "Factures"],
    ["Factures", "fr", "Factures"],
  ])("%s in %s reads %s", (name, language, expected) => {
    expect(translateFolderName(name, language)).toBe(expected);
  });

  it("shows the Entreprise template in English and back in French without going through Compta", () => {
    const entreprise = builtinTemplatesOf("office")[1].folders;
    const english = translateFolderTree(entreprise, "en");
    expect(english.map((n) => n.name)).toEqual(["Accounting", "HR", "Contracts", "Reports"]);
    expect(translateFolderTree(english, "fr").map((n) => n.name)).toEqual(["Comptabilité", "RH", "Contrats", "Rapports"]);
  });

  it("keeps shape, ids and extra fields, and leaves nodes without children without them", () => {
    const tree = [
      { id: "a", name: "Budget", extra: 1, children: [{ id: "b", name: "Revenus" }] },
      { id: "c", name: "Maison" },
    ];
    const out = translateFolderTree(tree, "en");
    expect(out).toEqual([
      { id: "a", name: "Budget", extra: 1, children: [{ id: "b", name: "Income" }] },
      { id: "c", name: "Home" },
    ]);
    expect("children" in out[1]).toBe(false);
    expect(tree[0].children?.[0].name).toBe("Revenus");
  });
});

describe("template display names", () => {
  const t = (key: string) => `<${key}>`;
  it.each([
    ["Marketing", "<marketing>"],
    ["Business +", "<enterprisePlus>"],
    ["Vidéo", "<videoShort>"],
    ["budget", "budget"],
    ["Vidéo ", "Vidéo "],
    ["Mon modèle", "Mon modèle"],
  ])("%j is shown as %j", (name, shown) => {
    expect(templateDisplayName(name, t)).toBe(shown);
  });
});
