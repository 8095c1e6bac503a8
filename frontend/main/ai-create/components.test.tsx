import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { getLanguage, translate } from "../../appShell/i18n";
import { InjectDialog } from "./InjectDialog";
import { InlineName } from "./InlineName";

afterEach(cleanup);

const lang = getLanguage;
const t = (key: string, params?: Record<string, number>) => translate(lang(), key, params);

describe("inject dialog", () => {
  it.each([
    [0, 3, false, "aiInjectReadyMany"],
    [1, 1, true, "aiInjectReadyOne"],
    [4, 2, true, "aiInjectReadyMany"],
  ])("with %i existing categories and %i new", (existing, count, offersReplace, readyKey) => {
    const calls = { onAdd: vi.fn(), onReplace: vi.fn(), onCancel: vi.fn() };
    render(<InjectDialog categoryCount={count} existingCount={existing} {...calls} />);
    expect(screen.getByText(t(readyKey, { n: count }))).toBeTruthy();
    expect(screen.queryByText(t(existing === 1 ? "aiInjectExistingOne" : "aiInjectExistingMany", { n: existing })) !== null).toBe(offersReplace);
    expect(screen.queryByText(t("aiReplaceTitle")) !== null).toBe(offersReplace);
    fireEvent.click(screen.getByText(t("aiAddTitle")));
    expect(calls.onAdd).toHaveBeenCalledTimes(1);
    if (offersReplace) {
      fireEvent.click(screen.getByText(t("aiReplaceTitle")));
      expect(calls.onReplace).toHaveBeenCalledTimes(1);
    }
    fireEvent.keyDown(window, { key: "Escape" });
    expect(calls.onCancel).toHaveBeenCalledTimes(1);
  });
});

describe("inline name", () => {
  const setup = () => {
    const onCommit = vi.fn();
    const onCancel = vi.fn();
    render(<InlineName value="Photo" editing onCommit={onCommit} onCancel={onCancel} />);
    return { onCommit, onCancel, field: screen.getByRole("textbox") as HTMLInputElement };
  };

  it("commits the trimmed text once on Enter, even when the focus then leaves", () => {
    const { onCommit, onCancel, field } = setup();
    expect(document.activeElement).toBe(field);
    fireEvent.change(field, { target: { value: "  Vidéo  " } });
    fireEvent.keyDown(field, { key: "Enter" });
    fireEvent.blur(field);
    expect(onCommit.mock.calls).toEqual([["Vidéo"]]);
    expect(onCancel).not.toHaveBeenCalled();
  });

  it.each([
    ["blank text on blur", "   ", "blur"],
    ["Escape", "Autre", "Escape"],
  ])("cancels on %s", (_label, typed, how) => {
    const { onCommit, onCancel, field } = setup();
    fireEvent.change(field, { target: { value: typed } });
    if (how === "blur") fireEvent.blur(field);
    else fireEvent.keyDown(field, { key: "Escape" });
    expect(onCommit).not.toHaveBeenCalled();
    expect(onCancel).toHaveBeenCalledTimes(1);
  });

  it("shows the plain name when not editing", () => {
    render(<InlineName value="<b>Photo</b>" editing={false} onCommit={vi.fn()} onCancel={vi.fn()} />);
    expect(screen.getByText("<b>Photo</b>")).toBeTruthy();
    expect(screen.queryByRole("textbox")).toBeNull();
  });
});
