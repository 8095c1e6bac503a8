import { describe, expect, it } from "vitest";
import { texts, WRITTEN_TEXT_KEYS } from "../texts";
import { DESCRIBED_EN, WRITTEN_EN, WRITTEN_FR } from "../texts/written";
import { BASE_EN } from "../texts/baseEn";
import { BASE_FR } from "../texts/baseFr";
import { PLATFORM_EN, PLATFORM_FR } from "../texts/platform";
import { translate } from "../i18n";

const NBSP = "\u00a0";
const NNBSP = "\u202f";
const keys = Object.keys(texts.fr);
const placeholders = (text: string) => [...text.matchAll(/\{(\w+)\}/g)].map((m) => m[1]).sort();

describe("dictionary shape", () => {
  it("holds the same 869 keys in both languages", () => {
    expect(keys.length).toBe(869);
    expect(Object.keys(texts.en).sort()).toEqual([...keys].sort());
  });

  it.each(keys)("%s has a text in both languages", (key) => {
    expect(texts.fr[key].trim()).not.toBe("");
    expect(texts.en[key].trim()).not.toBe("");
  });

  it.each(keys)("%s names the same placeholders in both languages", (key) => {
    expect(new Set(placeholders(texts.en[key]))).toEqual(new Set(placeholders(texts.fr[key])));
  });

  it.each(keys)("%s leaves no brace once its placeholders are given", (key) => {
    const params = Object.fromEntries(placeholders(texts.fr[key]).map((name) => [name, 7]));
    for (const language of ["fr", "en"] as const) {
      expect(translate(language, key, params)).not.toContain("{");
    }
  });

  it("writes no French no-break space into an English text", () => {
    const offenders = keys.filter((key) => /[\u00a0\u202f]/.test(texts.en[key]));
    expect(offenders).toEqual([]);
  });

  it("gives every plural key ending in Many its One partner", () => {
    const orphans = keys.filter((key) => key.endsWith("Many") && !(`${key.slice(0, -4)}One` in texts.fr));
    expect(orphans).toEqual([]);
  });

  it("keeps line breaks in exactly the six message texts", () => {
    const withBreaks = (language: "fr" | "en") => keys.filter((key) => texts[language][key].includes("\n")).sort();
    const expected = [
      "deleteDefaultPresetMessage",
      "deletePredefinedCategoryMessage",
      "deletePresetMessage",
      "folderExists",
      "importConfirmText",
      "storageFullText",
    ];
    expect(withBreaks("fr")).toEqual(expected);
    expect(withBreaks("en")).toEqual(expected);
  });
});

describe("base texts kept exactly as written", () => {
  it.each([
    ["asOfferTitle", "fr", `Garder votre dossier {folder} rangé${NNBSP}?`],
    ["updInstalling", "fr", `Téléchargement et vérification… {percent}${NNBSP}%`],
    ["rgInProgressPct", "fr", `Rangement en cours… {pct}${NBSP}%`],
    ["rgUndoingPct", "fr", `Annulation en cours… {pct}${NBSP}%`],
    ["rgRunStoppedNothing", "fr", "Rangement arrêté : aucun fichier n’avait encore bougé."],
    ["deletePresetMessage", "fr", `Voulez-vous vraiment supprimer le modèle «${NNBSP}{name}${NNBSP}» ?\n\nCette action est définitive.`],
    ["localAiProgress", "fr", `{done}${NBSP}Go sur {total}${NBSP}Go`],
    ["rgImportDoneOne", "en", "1 folder taken from “{name}”. Check its file type."],
    ["asTrayPause", "en", "Pause for 1 hour"],
    ["resetConfirmWord", "fr", "RÉINITIALISER"],
  ] as const)("%s (%s)", (key, language, text) => {
    expect(texts[language][key]).toBe(text);
  });

  it("keeps the base's Windows path, and shows this platform's", () => {
    expect(BASE_EN.rgDestRootHint).toBe("For example Documents\\Clients, even on another drive. If you choose none, files stay in the sorted folder.");
    for (const language of ["fr", "en"] as const) {
      expect(texts[language].rgDestRootHint).toContain("Documents/Clients");
      expect(texts[language].rgDestRootHint).not.toContain("\\");
    }
  });

  it("writes the described English texts with straight double quotes", () => {
    expect(translate("en", "histRenamed", { from: "A", to: "B" })).toBe('Renamed "A" → "B"');
    expect(translate("en", "asRememberTitle", { zone: "Downloads" })).toBe(
      'Apply this choice to all future files in "Downloads"',
    );
    expect(translate("en", "rgOthersShort")).toBe('Unmatched files → "Others"');
  });
});

describe("texts written for the keys the base tables leave open", () => {
  const written = [
    ...Object.entries(WRITTEN_FR).map(([key, text]) => ["fr", key, text] as const),
    ...Object.entries(WRITTEN_EN).map(([key, text]) => ["en", key, text] as const),
    ...Object.entries(PLATFORM_FR).map(([key, text]) => ["fr", key, text] as const),
    ...Object.entries(PLATFORM_EN).map(([key, text]) => ["en", key, text] as const),
  ];

  it("lists every written key and only dictionary keys", () => {
    expect(WRITTEN_TEXT_KEYS.filter((key) => !(key in texts.fr))).toEqual([]);
    expect(new Set(WRITTEN_TEXT_KEYS)).toEqual(
      new Set([
        ...Object.keys(WRITTEN_FR),
        ...Object.keys(WRITTEN_EN),
        ...Object.keys(DESCRIBED_EN),
        ...Object.keys(PLATFORM_FR),
        ...Object.keys(PLATFORM_EN),
      ]),
    );
  });

  it("never overrides a base text", () => {
    expect(Object.keys(WRITTEN_FR).filter((key) => key in BASE_FR)).toEqual([]);
    expect(Object.keys({ ...WRITTEN_EN, ...DESCRIBED_EN }).filter((key) => key in BASE_EN)).toEqual([]);
  });

  it.each(written)("%s %s is a plain label", (_language, _key, text) => {
    // Named placeholders only; the shape tests check both languages name the same ones.
    expect(text.replace(/\{\w+\}/g, "")).not.toMatch(/[{}]/);
    expect(text).not.toContain("(s)");
    expect(text).not.toContain("\n");
    expect(text).not.toContain("...");
    expect(text).toBe(text.trim());
  });

  it.each(written.filter(([language]) => language === "fr"))("%s %s follows French typography", (_l, _k, text) => {
    // ":" and "%" take a no-break space, "?", "!" and ";" a narrow one, and so do guillemets.
    expect(text).not.toMatch(/(^|[^\u00a0]):/);
    expect(text).not.toMatch(/(^|[^\u00a0])%/);
    expect(text).not.toMatch(/(^|[^\u202f])[?!;]/);
    expect(text).not.toMatch(/«(?!\u202f)|(?<!\u202f)»/);
  });

  it.each(written.filter(([language]) => language === "en"))("%s %s uses no French spaces", (_l, _k, text) => {
    expect(text).not.toMatch(/[\u00a0\u202f]/);
  });

});

describe("texts on this platform", () => {
  it("overrides only dictionary keys", () => {
    expect(Object.keys({ ...PLATFORM_FR, ...PLATFORM_EN }).filter((key) => !(key in BASE_FR) && !(key in WRITTEN_FR))).toEqual([]);
  });

  it.each(["fr", "en"] as const)("name nothing only Windows has (%s)", (language) => {
    const windowsOnly = /Windows|Explorateur|explorateur|File Explorer|file explorer|Recycle Bin|horloge|clock|cliquez sur son icône\u202f;|click its icon;/;
    const offenders = keys.filter((key) => windowsOnly.test(translate(language, key)));
    expect(offenders).toEqual([]);
  });

  it.each([
    ["fr", "asStartupTitle", "Lancer Vantry à la connexion"],
    ["en", "histDeleteDisk", "Move to Trash"],
  ] as const)("%s %s reads from the platform table", (language, key, text) => {
    expect(translate(language, key)).toBe(text);
  });
});
