#pragma once
// The VCL edit: Text, CharCase, MaxLength, and the events Change (every text change, by code
// too), KeyPress (may replace or drop the typed character), KeyDown, Enter and Exit.
//
// KeyPress sees every character that reaches the text, as the classic control delivers them:
// Ctrl plus a letter arrives as its control character (Ctrl+V as 0x16), and a key whose character
// KeyPress drops does nothing at all, so an edit that refuses control characters is not pasted
// into by Ctrl+V. Text that arrives in bulk (paste by any key, the context menu or the middle
// button; a drop; input-method text) goes through KeyPress one character at a time, and only the
// characters it keeps are inserted.
#include "TControl.h"
#include "VclTypes.h"
#include "vcl_export.h"

#include <QLineEdit>

class QMenu;

class OMV_VCL_EXPORT TEdit : public QLineEdit, public TControl
{
    Q_OBJECT
public:
    explicit TEdit(QWidget *parent = nullptr);
    ~TEdit() override;

    virtual QString Text() const;
    virtual void SetText(const QString &text);
    virtual void Clear();

    TEditCharCase CharCase() const { return charCase_; }
    void SetCharCase(TEditCharCase charCase);
    int MaxLength() const { return maxLength(); }
    void SetMaxLength(int length) { setMaxLength(length > 0 ? length : 32767); }

    bool TabStop() const { return focusPolicy() & Qt::TabFocus; }
    void SetTabStop(bool tabStop);

    TNotifyEvent OnChange;
    TKeyPressEvent OnKeyPress;
    TKeyEvent OnKeyDown;

protected:
    QPalette::ColorRole colorRole() const override { return QPalette::Base; }
    void keyPressEvent(QKeyEvent *event) override;
    // Called after OnKeyDown and OnKeyPress with the (possibly replaced) character, or a null
    // character for keys that type nothing; the default inserts it as QLineEdit does and pastes
    // through pasteText. A key that OnKeyPress dropped never arrives.
    virtual void acceptKey(QKeyEvent *event, QChar typed);
    // The editing operations of the paste keys and the context menu. pasteText inserts text that
    // arrives in bulk at the cursor, over the selection: by default what keyPressFiltered keeps.
    virtual void pasteText(const QString &chars);
    virtual void cutSelection();
    virtual void deleteSelection();
    // The characters of chars that OnKeyPress keeps (possibly replaced), under CharCase. An
    // exception from OnKeyPress goes to the application's handler and nothing is kept.
    QString keyPressFiltered(const QString &chars);
    // chars under CharCase.
    QString applyCharCase(const QString &chars) const;

    // The edit's own menu (QLineEdit's would insert the clipboard as it stands): Desfazer,
    // Recortar, Copiar, Colar, Excluir, Selecionar tudo, each through the operations above.
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QMenu *createContextMenu();

    TEditCharCase charCase_ = ecNormal;
};
