#include "platform/gui/gui.h"

#include <gtk/gtk.h>
#include <strings.h>

#include <map>
#include <memory>

// Every window and control lives in one table keyed by handle. GTK's "destroy" signal removes the
// entry, so a handle outlives its widget safely. Controls of a window are destroyed with it; the
// table is cleaned for them too.

namespace gui {
namespace {

struct Entry {
  GtkWidget* widget = nullptr;  // the toplevel, or the control's outer widget (a frame for labels)
  GtkWidget* inner = nullptr;   // what carries the text: button, label, entry, combo
  GtkWidget* focusable = nullptr;  // what takes keyboard focus (the combo's entry)
  GtkWidget* fixed = nullptr;      // windows: the container of the controls
  bool isWindow = false;
  ControlKind kind = ControlKind::kButton;
  Handle parent = kNoHandle;
  int id = 0;
  Rect rect;
  bool imageOnly = false;      // a bitmap button: the caption is kept but never drawn
  std::string text;            // the caption of an image-only button
  Handle focused = kNoHandle;  // windows: the control holding the keyboard focus
  WindowListener listener;
};

std::map<Handle, Entry>& Table() {
  static std::map<Handle, Entry> table;
  return table;
}

// Loaded images, never freed: handle n is element n - 1.
std::vector<GdkPixbuf*>& Bitmaps() {
  static std::vector<GdkPixbuf*> bitmaps;
  return bitmaps;
}
std::map<std::string, Handle>& BitmapsByPath() {
  static std::map<std::string, Handle> byPath;
  return byPath;
}

GdkPixbuf* Bitmap(Handle image) {
  return image >= 1 && image <= Bitmaps().size() ? Bitmaps()[image - 1] : nullptr;
}

Handle gNextHandle = 1;

gpointer HandleData(Handle handle) { return GUINT_TO_POINTER(handle); }
Handle DataHandle(gpointer data) { return GPOINTER_TO_UINT(data); }

Entry* Find(Handle handle) {
  auto found = Table().find(handle);
  return found == Table().end() ? nullptr : &found->second;
}

Entry* FindControl(Handle handle) {
  Entry* entry = Find(handle);
  return entry && !entry->isWindow ? entry : nullptr;
}

Entry* FindKind(Handle handle, ControlKind kind) {
  Entry* entry = FindControl(handle);
  return entry && entry->kind == kind ? entry : nullptr;
}

void PostCommand(Handle control, int code) {
  Entry* entry = FindControl(control);
  if (!entry) return;
  Entry* window = Find(entry->parent);
  if (!window || !window->listener.command) return;
  window->listener.command(window->listener.context, CommandParam(entry->id, code), control);
}

void OnDestroy(GtkWidget*, gpointer data) {
  Handle handle = DataHandle(data);
  Entry* entry = Find(handle);
  if (!entry) return;
  WindowListener listener = entry->listener;
  bool isWindow = entry->isWindow;
  Table().erase(handle);
  if (isWindow && listener.destroyed) listener.destroyed(listener.context);
}

gboolean OnDeleteEvent(GtkWidget*, GdkEvent*, gpointer data) {
  Entry* entry = Find(DataHandle(data));
  if (!entry || !entry->listener.close) return FALSE;
  entry->listener.close(entry->listener.context);
  return TRUE;
}

void OnClicked(GtkButton*, gpointer data) { PostCommand(DataHandle(data), kButtonClicked); }

void OnComboChanged(GtkComboBox* combo, gpointer data) {
  // Typing in the entry also emits "changed"; only a choice from the list is a selection.
  if (gtk_combo_box_get_active(combo) >= 0) PostCommand(DataHandle(data), kComboSelectionChanged);
}

// The control that holds a widget (the widget itself or one of its parts, as the arrow of a combo).
Handle OwnerControl(Handle window, GtkWidget* widget) {
  if (!widget) return kNoHandle;
  for (const auto& [handle, entry] : Table()) {
    if (!entry.isWindow && entry.parent == window &&
        (entry.widget == widget || gtk_widget_is_ancestor(widget, entry.widget))) {
      return handle;
    }
  }
  return kNoHandle;
}

void PostLostFocus(Handle control) {
  Entry* entry = FindControl(control);
  if (!entry) return;
  if (entry->kind == ControlKind::kEdit) PostCommand(control, kEditLostFocus);
  if (entry->kind == ControlKind::kCombo) PostCommand(control, kComboLostFocus);
}

// A control loses the focus when another control of its window takes it (even while the window
// itself is inactive, as when a script moves the focus) or when the window loses the keyboard.
// Moving between the parts of one control (a combo's text and its arrow) is no loss.
void MoveFocus(Handle window, Handle next) {
  Entry* entry = Find(window);
  if (!entry || entry->focused == next) return;
  Handle previous = entry->focused;
  entry->focused = next;
  PostLostFocus(previous);
}

void OnSetFocus(GtkWindow*, GtkWidget* widget, gpointer data) {
  MoveFocus(DataHandle(data), OwnerControl(DataHandle(data), widget));
}

gboolean OnWindowFocusIn(GtkWidget* window, GdkEvent*, gpointer data) {
  if (Entry* entry = Find(DataHandle(data))) {
    entry->focused = OwnerControl(DataHandle(data), gtk_window_get_focus(GTK_WINDOW(window)));
  }
  return FALSE;
}

gboolean OnWindowFocusOut(GtkWidget*, GdkEvent*, gpointer data) {
  MoveFocus(DataHandle(data), kNoHandle);
  return FALSE;
}

Handle Register(Entry entry) {
  Handle handle = gNextHandle++;
  g_signal_connect(entry.widget, "destroy", G_CALLBACK(OnDestroy), HandleData(handle));
  Table().emplace(handle, std::move(entry));
  return handle;
}

void MakeWidgets(Entry& entry, const std::string& caption, Handle image) {
  switch (entry.kind) {
    case ControlKind::kButton: {
      GtkWidget* button = gtk_button_new();
      if (entry.imageOnly) {
        entry.text = caption;
        if (GdkPixbuf* pixbuf = Bitmap(image))
          gtk_container_add(GTK_CONTAINER(button), gtk_image_new_from_pixbuf(pixbuf));
      } else {
        gtk_button_set_label(GTK_BUTTON(button), caption.c_str());
      }
      entry.widget = entry.inner = entry.focusable = button;
      break;
    }
    case ControlKind::kLabel: {
      GtkWidget* frame = gtk_frame_new(nullptr);
      gtk_frame_set_shadow_type(GTK_FRAME(frame), GTK_SHADOW_IN);
      GtkWidget* label = gtk_label_new(caption.c_str());
      gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
      gtk_label_set_yalign(GTK_LABEL(label), 0.0f);
      gtk_container_add(GTK_CONTAINER(frame), label);
      entry.widget = frame;
      entry.inner = label;
      break;
    }
    case ControlKind::kEdit: {
      GtkWidget* edit = gtk_entry_new();
      gtk_entry_set_width_chars(GTK_ENTRY(edit), 1);
      gtk_entry_set_text(GTK_ENTRY(edit), caption.c_str());
      entry.widget = entry.inner = entry.focusable = edit;
      break;
    }
    case ControlKind::kCombo: {
      GtkWidget* combo = gtk_combo_box_text_new_with_entry();
      GtkWidget* edit = gtk_bin_get_child(GTK_BIN(combo));
      gtk_entry_set_width_chars(GTK_ENTRY(edit), 1);
      gtk_entry_set_text(GTK_ENTRY(edit), caption.c_str());
      entry.widget = entry.inner = combo;
      entry.focusable = edit;
      break;
    }
  }
}

// Showing also repaints.
void SetVisible(GtkWidget* widget, bool visible) {
  if (visible) {
    gtk_widget_show(widget);
    gtk_widget_queue_draw(widget);
  } else {
    gtk_widget_hide(widget);
  }
}

GtkEntry* TextEntry(const Entry& entry) {
  if (entry.kind == ControlKind::kEdit) return GTK_ENTRY(entry.inner);
  if (entry.kind == ControlKind::kCombo) return GTK_ENTRY(entry.focusable);
  return nullptr;
}

}  // namespace

bool Available() {
  static const bool available = gtk_init_check(nullptr, nullptr);
  return available;
}

void PumpEvents() {
  if (!Available()) return;
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

Handle CreateWindow(const std::string& caption, int width, int height,
                    const WindowListener& listener) {
  if (!Available()) return kNoHandle;
  Entry entry;
  entry.isWindow = true;
  entry.listener = listener;
  entry.widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(entry.widget), caption.c_str());
  // A caption, a close box and a minimise box, but no sizing: the controls are laid out in pixels.
  gtk_window_set_resizable(GTK_WINDOW(entry.widget), FALSE);
  gtk_widget_set_size_request(entry.widget, width, height);
  // A layout, not a fixed container: a fixed one asks for room for every control, so a control
  // placed far out (a script may pass any position and size) grew the window to the toolkit's
  // largest, tens of seconds and gigabytes of work for the X server. As with child windows
  // elsewhere, the window keeps its size and what lies beyond it is cut off.
  entry.fixed = gtk_layout_new(nullptr, nullptr);
  gtk_container_add(GTK_CONTAINER(entry.widget), entry.fixed);
  entry.rect = {0, 0, width, height};
  GtkWidget* widget = entry.widget;
  Handle handle = Register(std::move(entry));
  g_signal_connect(widget, "delete-event", G_CALLBACK(OnDeleteEvent), HandleData(handle));
  g_signal_connect_after(widget, "set-focus", G_CALLBACK(OnSetFocus), HandleData(handle));
  g_signal_connect(widget, "focus-in-event", G_CALLBACK(OnWindowFocusIn), HandleData(handle));
  g_signal_connect(widget, "focus-out-event", G_CALLBACK(OnWindowFocusOut), HandleData(handle));
  gtk_widget_show_all(widget);
  return handle;
}

void MoveWindow(Handle window, int x, int y, int width, int height) {
  Entry* entry = Find(window);
  if (!entry || !entry->isWindow) return;
  entry->rect = {x, y, width, height};
  gtk_window_move(GTK_WINDOW(entry->widget), x, y);
  gtk_widget_set_size_request(entry->widget, width, height);
}

void ShowWindow(Handle window, bool visible) {
  Entry* entry = Find(window);
  if (entry && entry->isWindow) SetVisible(entry->widget, visible);
}

void DestroyWindow(Handle window) {
  Entry* entry = Find(window);
  if (entry && entry->isWindow) gtk_widget_destroy(entry->widget);
}

bool IsWindow(Handle handle) { return Find(handle) != nullptr; }

Handle CreateControl(ControlKind kind, Handle parent, const std::string& caption, int x, int y,
                     int width, int height, int id, bool bitmapStyle, Handle image) {
  Entry* window = Find(parent);
  if (!window || !window->isWindow) return kNoHandle;
  GtkWidget* fixed = window->fixed;
  Entry entry;
  entry.kind = kind;
  entry.parent = parent;
  entry.id = id;
  entry.rect = {x, y, width, height};
  entry.imageOnly = kind == ControlKind::kButton && bitmapStyle;
  MakeWidgets(entry, caption, image);
  // A combo box's height counts its drop-down list; the closed box keeps its natural height.
  gtk_widget_set_size_request(entry.widget, width, kind == ControlKind::kCombo ? -1 : height);
  gtk_layout_put(GTK_LAYOUT(fixed), entry.widget, x, y);
  GtkWidget* widget = entry.widget;
  Handle handle = Register(std::move(entry));
  if (kind == ControlKind::kButton)
    g_signal_connect(widget, "clicked", G_CALLBACK(OnClicked), HandleData(handle));
  if (kind == ControlKind::kCombo)
    g_signal_connect(widget, "changed", G_CALLBACK(OnComboChanged), HandleData(handle));
  gtk_widget_show_all(widget);
  return handle;
}

Handle GetDlgItem(Handle parent, int id) {
  for (const auto& [handle, entry] : Table()) {
    if (!entry.isWindow && entry.parent == parent && entry.id == id) return handle;
  }
  return kNoHandle;
}

std::string GetWindowText(Handle control) {
  Entry* entry = Find(control);
  if (!entry) return "";
  if (entry->isWindow) {
    const char* title = gtk_window_get_title(GTK_WINDOW(entry->widget));
    return title ? title : "";
  }
  if (GtkEntry* edit = TextEntry(*entry)) return gtk_entry_get_text(edit);
  if (entry->kind == ControlKind::kLabel) return gtk_label_get_text(GTK_LABEL(entry->inner));
  if (entry->imageOnly) return entry->text;
  const char* label = gtk_button_get_label(GTK_BUTTON(entry->inner));
  return label ? label : "";
}

bool SetWindowText(Handle control, const std::string& text) {
  Entry* entry = Find(control);
  if (!entry) return false;
  if (entry->isWindow) {
    gtk_window_set_title(GTK_WINDOW(entry->widget), text.c_str());
  } else if (GtkEntry* edit = TextEntry(*entry)) {
    gtk_entry_set_text(edit, text.c_str());
  } else if (entry->kind == ControlKind::kLabel) {
    gtk_label_set_text(GTK_LABEL(entry->inner), text.c_str());
  } else if (entry->imageOnly) {
    entry->text = text;
  } else {
    gtk_button_set_label(GTK_BUTTON(entry->inner), text.c_str());
  }
  return true;
}

void ShowControl(Handle control, bool visible) {
  if (Entry* entry = FindControl(control)) SetVisible(entry->widget, visible);
}

bool IsVisible(Handle control) {
  Entry* entry = Find(control);
  return entry && gtk_widget_get_visible(entry->widget);
}

Rect GetControlRect(Handle control) {
  Entry* entry = Find(control);
  return entry ? entry->rect : Rect{};
}

int AddComboItem(Handle combo, const std::string& text) {
  Entry* entry = FindKind(combo, ControlKind::kCombo);
  if (!entry) return -1;
  std::vector<std::string> items = ComboItems(combo);
  int position = 0;
  while (position < static_cast<int>(items.size()) &&
         strcasecmp(items[position].c_str(), text.c_str()) <= 0) {
    ++position;
  }
  gtk_combo_box_text_insert_text(GTK_COMBO_BOX_TEXT(entry->inner), position, text.c_str());
  return position;
}

void ResetComboItems(Handle combo) {
  Entry* entry = FindKind(combo, ControlKind::kCombo);
  if (entry) gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(entry->inner));
}

std::vector<std::string> ComboItems(Handle combo) {
  std::vector<std::string> items;
  Entry* entry = FindKind(combo, ControlKind::kCombo);
  if (!entry) return items;
  GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(entry->inner));
  GtkTreeIter iter;
  const int column = gtk_combo_box_get_entry_text_column(GTK_COMBO_BOX(entry->inner));
  for (gboolean more = gtk_tree_model_get_iter_first(model, &iter); more;
       more = gtk_tree_model_iter_next(model, &iter)) {
    gchar* text = nullptr;
    gtk_tree_model_get(model, &iter, column, &text, -1);
    items.emplace_back(text ? text : "");
    g_free(text);
  }
  return items;
}

Handle LoadBitmap(const std::string& path) {
  if (!Available()) return kNoHandle;
  auto found = BitmapsByPath().find(path);
  if (found != BitmapsByPath().end()) return found->second;
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(path.c_str(), nullptr);
  if (!pixbuf) return kNoHandle;
  Bitmaps().push_back(pixbuf);
  const Handle image = static_cast<Handle>(Bitmaps().size());
  BitmapsByPath()[path] = image;
  return image;
}

void ClickButton(Handle button) {
  if (Entry* entry = FindKind(button, ControlKind::kButton))
    gtk_button_clicked(GTK_BUTTON(entry->inner));
}

void FocusControl(Handle control) {
  Entry* entry = FindControl(control);
  if (!entry) return;
  gtk_widget_grab_focus(entry->focusable ? entry->focusable : entry->widget);
}

void SelectComboItem(Handle combo, int index) {
  if (Entry* entry = FindKind(combo, ControlKind::kCombo))
    gtk_combo_box_set_active(GTK_COMBO_BOX(entry->inner), index);
}

void CloseWindow(Handle window) {
  Entry* entry = Find(window);
  if (entry && entry->isWindow) gtk_window_close(GTK_WINDOW(entry->widget));
}

}  // namespace gui
