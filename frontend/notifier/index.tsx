// Notifier window start-up: style sheet and font, browser guards before anything mounts.
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { installBrowserGuards } from "../appShell";
import "../styles/app.css";
import { NotifierCard } from "./NotifierCard";

installBrowserGuards();

createRoot(document.getElementById("notifier")!).render(
  <StrictMode>
    <NotifierCard />
  </StrictMode>,
);
