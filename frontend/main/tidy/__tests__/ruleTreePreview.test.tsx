import { afterEach, describe, expect, it } from "vitest";
import { cleanup, render } from "@testing-library/react";
import { RuleTreePreview } from "../RuleTreePreview";
import type { TidyRule } from "../types";
import { tx } from "../../../appShell/__tests__/testText";
import { rule } from "./fixtures";

afterEach(cleanup);

// Each shown folder as "indent|name|right-hand text", in display order.
function rows(rules: TidyRule[]): string[] {
  const { container } = render(<RuleTreePreview rules={rules} />);
  return [...container.querySelectorAll("li > div")].map((row) => {
    const [name, summary] = row.querySelectorAll(":scope > span");
    const indent = (row as HTMLElement).style.paddingLeft || "0px";
    const chips = [...summary.querySelectorAll("span")].map((s) => s.textContent);
    return `${indent}|${name.textContent}|${chips.length > 0 ? chips.join(" ") : summary.textContent}`;
  });
}

const many = ["jpg", "png", "gif", "webp", "heic", "tiff", "bmp", "svg"];

describe("rule tree preview", () => {
  it.each([
    ["catch-all", [rule("o", "Autres", ["x"], { isOthers: true })], [`0px|Autres/|${tx("rgAllOtherFiles")}`]],
    ["catch-all without a name", [rule("o", "", [], { isOthers: true })], [`0px|${tx("rvRoot")}/|${tx("rgAllOtherFiles")}`]],
    ["rule without a folder", [rule("r", "", ["pdf"])], [`0px|${tx("rvRoot")}/|.pdf`]],
    ["rule without formats", [rule("r", "Divers", [])], [`0px|Divers/|${tx("rgNoExtensions")}`]],
    ["six formats, no count", [rule("r", "Images", many.slice(0, 6))], ["0px|Images/|.jpg .png .gif .webp .heic .tiff"]],
    ["more than six formats", [rule("r", "Images", many)], ["0px|Images/|.jpg .png .gif .webp .heic .tiff +2"]],
    [
      "group node counts its children",
      [rule("a", "Travail/Factures", ["pdf"]), rule("b", "Travail/Devis", ["docx"]), rule("c", "Perso/Photos", ["jpg"])],
      [
        `0px|Travail/|${tx("createSumSubMany", { n: 2 })}`,
        "16px|Factures/|.pdf",
        "16px|Devis/|.docx",
        `0px|Perso/|${tx("createSumSubOne", { n: 1 })}`,
        "16px|Photos/|.jpg",
      ],
    ],
    [
      "one folder in two letter cases: merged, first rule wins",
      [rule("a", "Factures", ["pdf"]), rule("b", "factures", ["xlsx"]), rule("c", "FACTURES/2024", ["csv"])],
      ["0px|Factures/|.pdf", "16px|2024/|.csv"],
    ],
    [
      "a group that is also a rule's folder shows the rule",
      [rule("a", "Docs/Scans", ["tif"]), rule("b", "docs", ["pdf"])],
      ["0px|Docs/|.pdf", "16px|Scans/|.tif"],
    ],
  ] as [string, TidyRule[], string[]][])("%s", (_, rules, expected) => {
    expect(rows(rules)).toEqual(expected);
  });
});
