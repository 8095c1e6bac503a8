// The review screens in a page: groups, the tri-state box, renaming, moving, chips, opening a
// source, the company field and the renaming chips of the simple proposal.
import { afterEach, describe, expect, it, vi } from "vitest";
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { translate } from "../../../appShell/i18n";

const calls = vi.hoisted(() => ({ list: [] as string[], fail: new Set<string>() }));
vi.mock("../../../appShell/commands", () => ({
  commands: {
    open_document: async (p: string) => {
      calls.list.push(`doc:${p}`);
      if (calls.fail.has("doc")) throw "not_openable";
      return null;
    },
    open_in_explorer: async (p: string) => {
      calls.list.push(`explorer:${p}`);
      if (calls.fail.has("explorer")) throw "forbidden_path";
      return "ok";
    },
  },
}));

import { ProfileChooser, TidyOptionsPanel } from "../FlowPanels";
import { openSource, ProposalItemList, ProposalItemRow } from "../ProposalItemList";
import { buildProposalItems, type ProposalItem } from "../review";
import { DEFAULT_TIDY_OPTIONS } from "../../tidy-engine/options";

const t = (key: string, params?: Record<string, string | number>) => translate("en", key, params);
afterEach(() => {
  cleanup();
  calls.list = [];
  calls.fail.clear();
});

const items = (groups: string[]): ProposalItem[] =>
  buildProposalItems(
    groups.flatMap((g, i) => [
      { type: "move_file", from: `/z/a${i}.pdf`, to: `/z/${g}/a${i}.pdf`, newName: `new${i}.pdf` },
      { type: "move_file", from: `/z/b${i}.jpg`, to: `/z/${g}/b${i}.jpg` },
    ]),
    "/z",
    {},
    new Set(),
  );

const noop = () => undefined;
const listProps = { t, keepNameExts: new Set<string>(), onToggleExcluded: noop, onRename: noop, onMove: noop, onToggleKeepExt: noop };

describe("groups", () => {
  it.each([
    [["Documents", "Images"], 2],
    [["Documents", "Images", "Audio"], 0],
  ])("%j start with %i open", (groups, open) => {
    render(<ProposalItemList {...listProps} items={items(groups)} />);
    expect(document.querySelectorAll("[data-group] [aria-expanded='true']")).toHaveLength(open);
  });

  it("the group box is mixed when some rows are excluded and changes every row", () => {
    const onToggleExcluded = vi.fn();
    const list = items(["Documents"]);
    list[0].excluded = true;
    render(<ProposalItemList {...listProps} items={list} onToggleExcluded={onToggleExcluded} />);
    const box = screen.getByTitle("Include the whole group") as HTMLInputElement;
    expect([box.checked, box.indeterminate]).toEqual([true, true]);
    fireEvent.click(box);
    expect(onToggleExcluded).toHaveBeenCalledWith(["/z/a0.pdf", "/z/b0.jpg"], true);
  });

  it("rename chips: struck through when kept, a click toggles", () => {
    const onToggleKeepExt = vi.fn();
    render(<ProposalItemList {...listProps} items={items(["Documents"])} keepNameExts={new Set(["pdf"])} onToggleKeepExt={onToggleKeepExt} />);
    const chip = screen.getByRole("button", { name: "PDF (1)" });
    expect(chip.className).toContain("line-through");
    fireEvent.click(chip);
    expect(onToggleKeepExt).toHaveBeenCalledWith("pdf");
  });

  it("rows to check come first in their own box", () => {
    const list = buildProposalItems([{ type: "move_file", from: "/z/x.pdf", to: "/z/Documents/x.pdf", review: "unread" }], "/z", {}, new Set());
    render(<ProposalItemList {...listProps} items={list} />);
    expect(screen.getByText("To check (1)")).toBeTruthy();
    expect(screen.getByText(t("rvReviewUnread"))).toBeTruthy();
  });

  it("an empty list says so", () => {
    render(<ProposalItemList {...listProps} items={[]} />);
    expect(screen.getByText(t("rvEmpty"))).toBeTruthy();
  });
});

describe("a row", () => {
  const row = (overrides: Partial<ProposalItem> = {}) => ({ ...items(["Documents"])[0], ...overrides });
  const renderRow = (item: ProposalItem, extra: Partial<Parameters<typeof ProposalItemRow>[0]> = {}) => {
    const onRename = vi.fn();
    const onMove = vi.fn();
    render(<ProposalItemRow item={item} t={t} folders={["Documents", "Images"]} onToggleExcluded={noop} onRename={onRename} onMove={onMove} {...extra} />);
    return { onRename, onMove };
  };

  it.each([
    ["Enter with a new name", "other", "Enter", ["other.pdf"]],
    ["the original name", "a0.pdf", "Enter", [null]],
    ["the proposed name", "new0", "Enter", [undefined]],
    ["the same name", "mine", "Enter", null],
    ["a name that cleans to nothing", "..", "Enter", null],
    ["Escape", "other", "Escape", null],
  ])("%s", (_label, typed, key, expected) => {
    const { onRename } = renderRow(row({ finalName: "mine.pdf", edited: true, renamed: true }));
    fireEvent.click(screen.getByTitle(t("rvEditName")));
    const field = screen.getByDisplayValue("mine.pdf");
    fireEvent.change(field, { target: { value: typed } });
    fireEvent.keyDown(field, { key });
    expect(onRename.mock.calls.map((c) => c[1])).toEqual(expected === null ? [] : expected);
  });

  it("leaving the field commits", () => {
    const { onRename } = renderRow(row());
    fireEvent.click(screen.getByTitle(t("rvEditName")));
    const field = screen.getByDisplayValue("new0.pdf");
    fireEvent.change(field, { target: { value: "other" } });
    fireEvent.blur(field);
    expect(onRename).toHaveBeenCalledWith("/z/a0.pdf", "other.pdf");
  });

  it("an edited row offers reset; a moved row shows its folder and a reset", () => {
    const { onRename, onMove } = renderRow(row({ edited: true, movedByUser: true, destRel: "" }));
    fireEvent.click(screen.getByTitle(t("rvResetName")));
    expect(onRename).toHaveBeenCalledWith("/z/a0.pdf", undefined);
    expect((screen.getByTitle(t("rvMoveTitle")) as HTMLSelectElement).value).toBe("");
    expect(screen.getByRole("option", { name: t("rvRoot") })).toBeTruthy();
    fireEvent.click(screen.getByTitle(t("rvMoveReset")));
    expect(onMove).toHaveBeenCalledWith("/z/a0.pdf", undefined);
  });

  it("a folder row has neither name buttons nor a destination list", () => {
    renderRow(row({ isDir: true, ext: "" }));
    expect(screen.queryByTitle(t("rvEditName"))).toBeNull();
    expect(screen.queryByTitle(t("rvMoveTitle"))).toBeNull();
  });
});

describe("opening a source", () => {
  it.each([
    ["a file opens with its application", false, [], ["doc:/z/a"]],
    ["a failure falls back to the file manager", false, ["doc"], ["doc:/z/a", "explorer:/z/a"]],
    ["a second failure stays silent", false, ["doc", "explorer"], ["doc:/z/a", "explorer:/z/a"]],
    ["a folder opens in the file manager", true, [], ["explorer:/z/a"]],
  ])("%s", async (_label, isDir, failing, expected) => {
    failing.forEach((f) => calls.fail.add(f));
    await openSource({ fromPath: "/z/a", isDir });
    expect(calls.list).toEqual(expected);
  });
});

describe("options", () => {
  it("the company field has its id and keeps 80 characters", () => {
    const onChange = vi.fn();
    render(<ProfileChooser profile="pro" ownCompany="" onChange={onChange} t={t} />);
    const field = document.getElementById("vantry-own-company") as HTMLInputElement;
    fireEvent.change(field, { target: { value: "x".repeat(100) } });
    expect(onChange).toHaveBeenCalledWith({ profile: "pro", ownCompany: "x".repeat(80) });
  });

  it("renaming chips are off for the simple proposal, with its hint", () => {
    render(<TidyOptionsPanel options={DEFAULT_TIDY_OPTIONS} onChange={noop} renamingAvailable={false} t={t} />);
    expect((screen.getByRole("button", { name: t("rgOptDocs") }) as HTMLButtonElement).disabled).toBe(true);
    expect(screen.getByText(t("rgOptRenameSimple"))).toBeTruthy();
  });
});
