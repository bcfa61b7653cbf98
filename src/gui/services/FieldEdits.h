// How the windows recalculate from their input fields.
#pragma once

#include <QLineEdit>
#include <QObject>

#include <utility>

/// Runs `recalculate` whenever the user changes the text of `edit`: a typed or deleted character, a
/// paste, an undo. A key that changes nothing (Tab, an arrow, the release of the Enter or Esc that closed
/// a message box) and a text the program sets itself run nothing, so a message box shown by the
/// calculation can never bring itself back.
template <typename Recalculate> void RecalculateOnEdit(QLineEdit* edit, QObject* context, Recalculate recalculate)
{
    QObject::connect(edit, &QLineEdit::textEdited, context, [recalculate = std::move(recalculate)] { recalculate(); });
}
