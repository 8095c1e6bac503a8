// Notifier window start-up: style sheet and font, browser guards before anything mounts.
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { installBrowserGuards } from "../appShell";
import "../styles/app.css";

installBrowserGuards();

// The notification card mounts here once it exists; until then the window stays empty.
createRoot(document.getElementById("notifier")!).render(<StrictMode>{null}</StrictMode>);
