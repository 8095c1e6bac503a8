// One sortable row of the sidebar, and the floating copy that follows the pointer while dragging.
import { useState, type MouseEvent } from "react";
import { useSortable } from "@dnd-kit/sortable";
import { CSS } from "@dnd-kit/utilities";
import { mergeClassNames } from "../../../appShell";
import { DeleteButton } from "../../kit/DeleteButton";
import { SIDEBAR_ICON_SIZE, sidebarIcon } from "../../kit/icons";
import type { SidebarEntry } from "./sidebarOrder";

export interface SidebarItemProps {
  item: SidebarEntry;
  label: string;
  subtitle?: string;
  active: boolean;
  sortable: boolean;
  deleteTitle: string;
  onSelect: (id: string) => void;
  onEdit: (id: string) => void;
  onDelete: (id: string) => void;
  onContextMenu: (id: string, event: MouseEvent) => void;
}

export function SidebarItem({
  item,
  label,
  subtitle,
  active,
  sortable,
  deleteTitle,
  onSelect,
  onEdit,
  onDelete,
  onContextMenu,
}: SidebarItemProps) {
  const [hover, setHover] = useState(false);
  // Keyboard users reach the delete button by Tab from the row, without hovering.
  const [focused, setFocused] = useState(false);
  const { attributes, listeners, setNodeRef, setActivatorNodeRef, transform, transition, isDragging } = useSortable({
    id: item.id,
    disabled: !sortable,
  });
  const Icon = sidebarIcon(item.icon);

  return (
    <div
      ref={setNodeRef}
      data-sidebar-item="true"
      data-item-id={item.id}
      style={{ transform: CSS.Translate.toString(transform), transition, opacity: isDragging ? 0.2 : undefined }}
      className="group relative"
      onMouseEnter={() => setHover(true)}
      onMouseLeave={() => setHover(false)}
      onFocus={() => setFocused(true)}
      onBlur={(event) => {
        if (!event.currentTarget.contains(event.relatedTarget as Node | null)) setFocused(false);
      }}
      onContextMenu={(event) => onContextMenu(item.id, event)}
    >
      <button
        ref={setActivatorNodeRef}
        type="button"
        {...attributes}
        {...listeners}
        aria-current={active ? "true" : undefined}
        onClick={() => onSelect(item.id)}
        onDoubleClick={() => onEdit(item.id)}
        className={mergeClassNames(
          "flex w-full items-center gap-2.5 rounded-lg border border-transparent px-2.5 py-2 text-left hover:bg-secondary",
          active && "border-border-strong bg-secondary",
          item.isDeletable && "pr-9",
        )}
      >
        <Icon
          size={SIDEBAR_ICON_SIZE}
          className="shrink-0"
          style={{ color: item.color ?? "currentColor" }}
          aria-hidden="true"
        />
        <span className="min-w-0 flex-1">
          <span className={mergeClassNames("block truncate text-xs text-foreground", active && "font-semibold")}>{label}</span>
          {subtitle ? <span className="block truncate text-2xs text-muted-foreground">{subtitle}</span> : null}
        </span>
      </button>
      {item.isDeletable && (hover || focused) ? (
        <DeleteButton
          size="sm"
          title={deleteTitle}
          className="absolute top-1/2 right-1.5 -translate-y-1/2"
          onPointerDown={(event) => event.stopPropagation()}
          onClick={(event) => {
            event.stopPropagation();
            onDelete(item.id);
          }}
        />
      ) : null}
    </div>
  );
}

export function SidebarDragCopy({ item, label }: { item: SidebarEntry; label: string }) {
  const Icon = sidebarIcon(item.icon);
  return (
    <div
      className="flex items-center gap-2 rounded-full bg-secondary-hover px-3 py-1.5 text-xs font-medium shadow-popover ring-1 ring-border-strong"
      style={item.color ? { color: item.color } : undefined}
    >
      <Icon size={SIDEBAR_ICON_SIZE} aria-hidden="true" />
      <span className="truncate">{label}</span>
    </div>
  );
}
