// Whole papers as the program reads them: written to files, made into excerpts by the real core,
// then analysed. The analysis tests read the same excerpts, made in the page's code.
import fs from "node:fs";
import path from "node:path";
import { describe, expect, it } from "vitest";
import { analyzeDocument } from "../frontend/main/analysis/analyze";
import { excerptOf } from "../frontend/main/analysis/__tests__/excerpt";
import { WHOLE_PAPERS } from "../frontend/main/analysis/__tests__/fixtures/wholePapers";
import { browser, host, openWindow, pageInvoke, useHost } from "./harness";

useHost();

describe("whole papers through the excerpt command", () => {
  it("gives each paper the excerpt the analysis tests read, and the analysis its answers", async () => {
    const { page } = await openWindow(host, await browser.newContext());
    const dir = fs.mkdtempSync(path.join(host.home, "papiers-"));
    // A text file per paper, with Windows line ends and runs of spaces as exports hold them.
    const paths = WHOLE_PAPERS.map((paper, i) => {
      const file = path.join(dir, `papier-${i}.txt`);
      fs.writeFileSync(file, paper.text.replace(/\n/g, "\r\n").replace(/ {2}/g, "\u00a0 \t"));
      return file;
    });
    const res = await pageInvoke(page, "extract_text_excerpts", { paths, maxChars: 2000, ocr: true });
    expect(res.err).toBeUndefined();
    const texts = new Map((res.ok as Array<{ path: string; text: string }>).map((e) => [e.path, e.text]));
    WHOLE_PAPERS.forEach((paper, i) => {
      const text = texts.get(paths[i]);
      expect(text, paper.name).toBe(excerptOf(paper.text));
      if (paper.missed) return;
      const result = analyzeDocument(text!);
      expect([result.type?.id ?? null, result.date, result.amount?.value ?? null, result.issuer?.name ?? null], paper.name)
        .toEqual([paper.type, paper.date, paper.amount, paper.issuer]);
    });
  });
});
