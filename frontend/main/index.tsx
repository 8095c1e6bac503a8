import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "../styles/app.css";

function Root() {
  return <div className="h-screen w-screen bg-[#f4f4f6]" />;
}

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <Root />
  </StrictMode>,
);
