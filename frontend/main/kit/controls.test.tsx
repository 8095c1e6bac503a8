import { afterEach, describe, expect, it, vi } from "vitest";
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { DeleteButton } from "./DeleteButton";
import { SegmentedControl } from "./SegmentedControl";
import { Stepper } from "./Stepper";
import { Switch } from "./Switch";
import { tx } from "../../appShell/__tests__/testText";

afterEach(cleanup);

describe("Switch", () => {
  it.each([true, false])("checked %s reports the opposite on click", (checked) => {
    const onChange = vi.fn();
    render(<Switch checked={checked} onChange={onChange} label="Auto" />);
    const sw = screen.getByRole("switch", { name: "Auto" });
    expect(sw.getAttribute("aria-checked")).toBe(String(checked));
    fireEvent.click(sw);
    expect(onChange).toHaveBeenCalledWith(!checked);
  });

  it("does nothing while disabled", () => {
    const onChange = vi.fn();
    render(<Switch checked={false} onChange={onChange} disabled />);
    fireEvent.click(screen.getByRole("switch"));
    expect(onChange).not.toHaveBeenCalled();
  });
});

describe("SegmentedControl", () => {
  const options = [
    { value: "", label: "None" },
    { value: "light", label: "Light" },
    { value: "dark", label: "Dark" },
  ];

  it("marks the selected option and reports clicked values, the empty one included", () => {
    const onChange = vi.fn();
    render(<SegmentedControl value="light" options={options} onChange={onChange} />);
    expect(screen.getAllByRole("radio").map((r) => r.getAttribute("aria-checked"))).toEqual(["false", "true", "false"]);
    fireEvent.click(screen.getByRole("radio", { name: "None" }));
    fireEvent.click(screen.getByRole("radio", { name: "Dark" }));
    expect(onChange.mock.calls).toEqual([[""], ["dark"]]);
  });

  it("disables every option", () => {
    render(<SegmentedControl value="light" options={options} onChange={() => {}} disabled />);
    expect(screen.getAllByRole("radio").every((r) => (r as HTMLButtonElement).disabled)).toBe(true);
  });
});

describe("Stepper", () => {
  it.each([
    [1, ["current", "pending", "pending"]],
    [2, ["done", "current", "pending"]],
    [3, ["done", "done", "current"]],
    [4, ["done", "done", "done"]],
  ])("at step %i the steps read %j", (current, states) => {
    const { container } = render(<Stepper current={current} />);
    const steps = [...container.querySelectorAll("li[data-state]")];
    expect(steps.map((s) => s.getAttribute("data-state"))).toEqual(states);
    expect(steps.filter((s) => s.getAttribute("aria-current") === "step")).toHaveLength(current <= 3 ? 1 : 0);
    expect(screen.getByRole("list").getAttribute("aria-label")).toBe(tx("rgStepperLabel"));
  });
});

describe("DeleteButton", () => {
  it.each([
    [{ title: "Remove", "aria-label": "Other" }, "Remove"],
    [{ "aria-label": "Other" }, "Other"],
    [{}, tx("delete")],
  ])("with %j is named %j", (props, name) => {
    render(<DeleteButton {...props} />);
    const button = screen.getByRole("button");
    expect([button.getAttribute("title"), button.getAttribute("aria-label")]).toEqual([name, name]);
  });

  it("renders only a hidden icon in a menu", () => {
    const { container } = render(<DeleteButton variant="menu" />);
    expect(screen.queryByRole("button")).toBeNull();
    expect(container.querySelector("svg")?.getAttribute("aria-hidden")).toBe("true");
  });
});
