// The main window's start-up, in order: storage migrations, browser guards, fitting the window
// to its monitor (not waited for), global error logging. The caller then mounts the root.
import { installBrowserGuards } from "../../appShell/browserGuards";
import { runMigrations } from "./migrations";
import { fitMainWindowAtStart, mainSizingWindow } from "../window/sizing";

export function logGlobalErrors(target: Window = window): void {
  target.addEventListener("error", (event) => {
    console.error("Global error:", event.error ?? event.message);
  });
  target.addEventListener("unhandledrejection", (event) => {
    console.error("Unhandled promise rejection:", event.reason);
  });
}

export function startMainWindow(): void {
  runMigrations();
  installBrowserGuards();
  void fitMainWindowAtStart(mainSizingWindow());
  logGlobalErrors();
}
