// The sidebar's context menu: opens at the pointer, closes on any press outside it and when
// the window loses focus.
import { useEffect } from "react";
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
