// The sidebar's context menu: opens at the pointer, closes on any press outside it, on Escape
// and when the window loses focus. It takes the focus while open and gives it back on Escape.
import { useEffect, useRef } from "react";
import { createPortal } from "react-dom";
import { Pencil } from "lucide-react";

export interface SidebarMenuProps {
  x: number;
  y: number;
  editLabel: string;
  onEdit: () => void;
  onClose: () => void;
}

export function SidebarMenu({ x, y, editLabel, onEdit, onClose }: SidebarMenuProps) {
  const menuRef = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const before = document.activeElement;
    menuRef.current?.querySelector<HTMLElement>("[role='menuitem']")?.focus();
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      event.preventDefault();
      onClose();
      if (before instanceof HTMLElement && before.isConnected) before.focus();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [onClose]);

  useEffect(() => {
    window.addEventListener("mousedown", onClose);
    window.addEventListener("blur", onClose);
    return () => {
      window.removeEventListener("mousedown", onClose);
      window.removeEventListener("blur", onClose);
    };
  }, [onClose]);

  return createPortal(
    <div
      ref={menuRef}
      role="menu"
      className="vantry-menu fixed z-50 min-w-[180px]"
      style={{ left: x, top: y }}
      onMouseDown={(event) => event.stopPropagation()}
      onContextMenu={(event) => event.preventDefault()}
    >
      <button
        type="button"
        role="menuitem"
        className="vantry-menu-item"
        onClick={() => {
          onClose();
          onEdit();
        }}
      >
        <Pencil size={14} aria-hidden="true" />
        {editLabel}
      </button>
    </div>,
    document.body,
  );
}
