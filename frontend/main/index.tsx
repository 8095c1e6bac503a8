// Main window start-up: style sheet and font, browser guards, then the root.
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { installBrowserGuards } from "../appShell";
import "../styles/app.css";

installBrowserGuards();

// The root component takes this place once it exists; until then the window shows its bare
// background.
createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <div className="h-screen w-screen bg-background" />
  </StrictMode>,
);
