import { afterEach, describe, expect, it, vi } from "vitest";

const invokeMock = vi.fn();
let desktop = true;
vi.mock("../../appShell/ipc", () => ({
  invoke: (...args: unknown[]) => invokeMock(...args),
  isDesktopShell: () => desktop,
}));

const { moveFileSafe, openUrl } = await import("../shared/nativeWrappers");
const { shortenHomePath, lastPathSegment } = await import("../shared/paths");

afterEach(() => {
  invokeMock.mockReset();
  desktop = true;
});

describe("shortenHomePath", () => {
  it.each([
    ["C:\\Users\\Ana\\Desktop", "~\\Desktop"],
    ["c:/users/Ana", "~"],
    ["C:\\USERS\\Ana", "~"],
    ["D:\\Data", "D:\\Data"],
    ["C:\\Users", "C:\\Users"],
    ["/home/ana/docs", "~/docs"],
    ["/Users/ana", "~"],
    ["/HOME/ana/docs", "/HOME/ana/docs"],
    ["/home", "/home"],
    ["/srv/home/ana", "/srv/home/ana"],
    ["", ""],
    [undefined, ""],
  ])("%j reads %j", (path, expected) => {
    expect(shortenHomePath(path)).toBe(expected);
  });
});

describe("lastPathSegment", () => {
  it.each([
    ["C:\\Data\\Clients\\", "Clients"],
    ["/home/ana/Projets//", "Projets"],
    ["mixed/and\\back", "back"],
    ["plain", "plain"],
    ["/", "/"],
  ])("%j gives %j", (path, expected) => {
    expect(lastPathSegment(path)).toBe(expected);
  });
});

describe("moveFileSafe", () => {
  it.each([
    [undefined, null],
    [null, null],
    ["   ", null],
    ["  C:\\Root  ", "C:\\Root"],
  ])("root %j is sent as %j", async (root, sent) => {
    invokeMock.mockResolvedValue("C:\\b");
    await expect(moveFileSafe("C:\\a", "C:\\b", root)).resolves.toBe("C:\\b");
    expect(invokeMock).toHaveBeenCalledWith("move_file_safe", { from: "C:\\a", to: "C:\\b", root: sent });
  });

  it("passes the native error text on unchanged", async () => {
    invokeMock.mockRejectedValue("copy_failed:disk");
    await expect(moveFileSafe("a", "b")).rejects.toBe("copy_failed:disk");
  });
});

describe("openUrl", () => {
  it.each(["http://example.org", "https://", "https:// x", "", "  ", "ftp://x", "javascript:alert(1)"])(
    "refuses %j without invoking anything",
    async (url) => {
      const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
      const opened = vi.spyOn(window, "open").mockImplementation(() => null);
      expect(await openUrl(url)).toBe(false);
      expect(warn).toHaveBeenCalledWith("[openUrl] adresse refusée (vide ou non https)");
      expect(invokeMock).not.toHaveBeenCalled();
      expect(opened).not.toHaveBeenCalled();
    },
  );

  it("hands the address untrimmed to the native command", async () => {
    invokeMock.mockResolvedValue(null);
    expect(await openUrl(" HTTPS://example.org/faq ")).toBe(true);
    expect(invokeMock).toHaveBeenCalledWith("open_url", { url: " HTTPS://example.org/faq " });
  });

  it("yields false when the command fails inside the desktop shell", async () => {
    invokeMock.mockRejectedValue("invalid_url");
    expect(await openUrl("https://example.org")).toBe(false);
  });

  it("opens a new browsing context outside the desktop shell", async () => {
    desktop = false;
    const opened = vi.spyOn(window, "open").mockImplementation(() => null);
    expect(await openUrl("https://example.org")).toBe(true);
    expect(opened).toHaveBeenCalledWith("https://example.org", "_blank", "noopener,noreferrer");
    expect(invokeMock).not.toHaveBeenCalled();
  });
});
