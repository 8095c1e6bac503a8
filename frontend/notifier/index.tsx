import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "../styles/app.css";

createRoot(document.getElementById("notifier")!).render(
  <StrictMode>
    <div />
  </StrictMode>,
);
