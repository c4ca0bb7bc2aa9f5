#include "ReportDesignerWindow.h"

#include <components/ElidedLabel.h>
#include "ReportBandView.h"
#include "ReportChartEditor.h"
#include "WindowPlacement.h"

#include <reports/ReportDefinitionLoader.h>
#include <reports/ReportDesignerDocument.h>
#include "ReportSqlHighlighter.h"
#include <reports/ReportTotalsFit.h>

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QTextBlock>
#include <QTimer>
#include <QToolBar>
#include <QUndoStack>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The formats a column offers, as the definition writes them ("number" takes its decimals).
const struct
{
    QString name, caption;
} formats[] = {
    {u"text"_s, u"Texto"_s},          {u"integer"_s, u"Inteiro"_s},
    {u"number"_s, u"Número"_s},       {u"code"_s, u"Código"_s},
    {u"date"_s, u"Data"_s},
    {u"datetime"_s, u"Data e hora"_s},
};

// The parameter types offered; the empty one leaves the type to the value given.
const QStringList parameterTypes{u""_s,     u"string"_s, u"integer"_s,  u"float"_s,
                                 u"date"_s, u"datetime"_s, u"boolean"_s};

QStringList fieldList(const QString &text)
{
    QStringList fields;
    for (const QString &part : text.split(u',', Qt::SkipEmptyParts)) {
        if (!part.trimmed().isEmpty())
            fields.append(part.trimmed().toUpper());
    }
    return fields;
}

QJsonArray namesArray(const QStringList &names)
{
    return QJsonArray::fromStringList(names);
}

} // namespace

ReportDesignerWindow::ReportDesignerWindow(ReportStore store,
                                           std::optional<TConnectionParams> database,
                                           QWidget *parent)
    : QWidget(parent, Qt::Window), store_(std::move(store)), database_(std::move(database)),
      document_(new ReportDesignerDocument(this))
{
    setObjectName(u"frmReportDesigner"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    prompts = UserPrompts::interactive(this);

    bandView_ = new ReportBandView(*document_, this);
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(bandView_);
    scroll->setWidgetResizable(false);

    auto *top = new QSplitter(Qt::Horizontal, this);
    top->addWidget(scroll);
    // The properties scroll on a short screen rather than making the window taller than it.
    auto *properties = new QScrollArea(this);
    properties->setObjectName(u"scrPropriedades"_s);
    properties->setWidget(buildProperties());
    properties->setWidgetResizable(true);
    properties->setFrameShape(QFrame::NoFrame);
    properties->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    top->addWidget(properties);
    top->setStretchFactor(0, 3);
    top->setStretchFactor(1, 1);
    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(top);
    split->addWidget(buildQueryEditor());
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    buildActions();
    layout->addWidget(findChild<QToolBar *>(u"tlbDesigner"_s));
    layout->addWidget(split);
    totalsWarning_ = new QLabel(this);
    totalsWarning_->setObjectName(u"lblAvisoTotais"_s);
    totalsWarning_->setWordWrap(true);
    totalsWarning_->setStyleSheet(u"color: #8a5a00;"_s);
    totalsWarning_->hide();
    layout->addWidget(totalsWarning_);
    // One line that elides: a long message (a path, a driver's error) never widens the window;
    // the whole of it is the line's tooltip.
    status_ = new ElidedLabel(this);
    status_->setObjectName(u"lblStatus"_s);
    layout->addWidget(status_);
    placeWithinScreen(this, QSize(1100, 760));

    connect(document_, &ReportDesignerDocument::changed, this, &ReportDesignerWindow::refresh);
    connect(document_->undoStack(), &QUndoStack::cleanChanged, this, [this] { refresh(); });
    connect(bandView_, &ReportBandView::columnSelected, this, &ReportDesignerWindow::showColumn);
    connect(bandView_, &ReportBandView::groupSelected, this, [this](int group) {
        groups_->setCurrentRow(group);
    });
    connect(bandView_, &ReportBandView::removeColumnRequested, this, [this](int column) {
        if (document_->columnCount() > 1)
            document_->removeColumn(column);
        else
            showStatus(u"O relatório precisa de ao menos uma coluna."_s, true);
    });
}

ReportDesignerWindow::~ReportDesignerWindow()
{
    // The document and its stack go before the widgets that show them; nothing may refresh then.
    document_->undoStack()->disconnect(this);
    document_->disconnect(this);
}

void ReportDesignerWindow::buildActions()
{
    auto *bar = new QToolBar(this);
    bar->setObjectName(u"tlbDesigner"_s);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const auto add = [&](const QString &name, const QString &text, QKeySequence keys,
                         auto slot) {
        auto *action = new QAction(text, this);
        action->setObjectName(name);
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, slot);
        bar->addAction(action);
        addAction(action);
        return action;
    };
    add(u"actSalvar"_s, u"Salvar"_s, QKeySequence::Save, [this] { save(); });
    add(u"actSalvarComo"_s, u"Salvar como..."_s, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
        [this] { saveAs(); });
    add(u"actExcluir"_s, u"Excluir relatório"_s, QKeySequence(), [this] { removeDefinition(); });
    bar->addSeparator();
    // A statement typed and not yet committed becomes a step before the stack moves.
    QUndoStack *stack = document_->undoStack();
    QAction *undo = add(u"actDesfazer"_s, u"Desfazer"_s, QKeySequence(Qt::CTRL | Qt::Key_Z),
                        [this, stack] {
                            commitSql();
                            stack->undo();
                        });
    QAction *redo = add(u"actRefazer"_s, u"Refazer"_s, QKeySequence(Qt::CTRL | Qt::Key_Y),
                        [this, stack] {
                            commitSql();
                            stack->redo();
                        });
    redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y),
                        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    connect(stack, &QUndoStack::canUndoChanged, undo, &QAction::setEnabled);
    connect(stack, &QUndoStack::canRedoChanged, redo, &QAction::setEnabled);
    undo->setEnabled(false);
    redo->setEnabled(false);
    bar->addSeparator();
    add(u"actNovaColuna"_s, u"Nova coluna"_s, QKeySequence(Qt::CTRL | Qt::Key_Insert), [this] {
        const int at = bandView_->selectedColumn() + 1;
        document_->insertColumn(at > 0 ? at : document_->columnCount(),
                                QJsonObject{{u"field"_s, u"CAMPO"_s},
                                            {u"caption"_s, u"Nova coluna"_s},
                                            {u"width"_s, 30}});
        bandView_->selectColumn(at > 0 ? at : document_->columnCount() - 1);
    });
    add(u"actVerificar"_s, u"Verificar"_s, QKeySequence(Qt::Key_F9), [this] { checkStatements(); });
    add(u"actTestar"_s, u"Testar"_s, QKeySequence(Qt::Key_F5), [this] { test(); });
}

QWidget *ReportDesignerWindow::buildProperties()
{
    auto *panel = new QWidget(this);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *report = new QGroupBox(u"Relatório"_s, panel);
    auto *reportForm = new QFormLayout(report);
    title_ = new QLineEdit(report);
    title_->setObjectName(u"edtTitulo"_s);
    reportForm->addRow(u"&Título"_s, title_);
    connect(title_, &QLineEdit::editingFinished, this, [this] {
        const QString title = title_->text().trimmed();
        if (title.isEmpty())
            return;
        // A pasted line break or tab would reach the file; the field goes back to the title.
        if (const QString problem = reportTitleProblem(title); !problem.isEmpty()) {
            showStatus(problem, true);
            title_->setText(document_->title());
            return;
        }
        document_->setTitle(title);
    });
    layout->addWidget(report);

    auto *column = new QGroupBox(u"Coluna"_s, panel);
    column->setObjectName(u"grbColuna"_s);
    auto *form = new QFormLayout(column);
    caption_ = new QLineEdit(column);
    caption_->setObjectName(u"edtCaption"_s);
    field_ = new QLineEdit(column);
    field_->setObjectName(u"edtCampo"_s);
    width_ = new QDoubleSpinBox(column);
    width_->setObjectName(u"spnLargura"_s);
    width_->setRange(1, 500);
    width_->setDecimals(1);
    width_->setSuffix(u" mm"_s);
    align_ = new QComboBox(column);
    align_->setObjectName(u"cbbAlinhamento"_s);
    align_->addItem(u"À esquerda"_s, u"left"_s);
    align_->addItem(u"Ao centro"_s, u"center"_s);
    align_->addItem(u"À direita"_s, u"right"_s);
    format_ = new QComboBox(column);
    format_->setObjectName(u"cbbFormato"_s);
    for (const auto &format : formats)
        format_->addItem(format.caption, format.name);
    decimals_ = new QSpinBox(column);
    decimals_->setObjectName(u"spnDecimais"_s);
    decimals_->setRange(0, 6);
    bold_ = new QCheckBox(u"&Negrito"_s, column);
    bold_->setObjectName(u"chkNegrito"_s);
    summed_ = new QCheckBox(u"Somar no sumário"_s, column);
    summed_->setObjectName(u"chkTotal"_s);
    form->addRow(u"&Cabeçalho"_s, caption_);
    form->addRow(u"Ca&mpo"_s, field_);
    form->addRow(u"&Largura"_s, width_);
    form->addRow(u"&Alinhamento"_s, align_);
    auto *formatRow = new QHBoxLayout;
    formatRow->addWidget(format_, 1);
    formatRow->addWidget(new QLabel(u"casas"_s, column));
    formatRow->addWidget(decimals_);
    auto *formatLabel = new QLabel(u"&Formato"_s, column);
    formatLabel->setBuddy(format_);
    form->addRow(formatLabel, formatRow);
    form->addRow(QString(), bold_);
    form->addRow(QString(), summed_);
    layout->addWidget(column);

    const auto columnEdit = [this](const QString &key, const QJsonValue &value) {
        if (!refreshing_)
            document_->setColumnProperty(bandView_->selectedColumn(), key, value);
    };
    connect(caption_, &QLineEdit::editingFinished, this,
            [=, this] { columnEdit(u"caption"_s, caption_->text()); });
    connect(field_, &QLineEdit::editingFinished, this, [=, this] {
        if (!field_->text().trimmed().isEmpty())
            columnEdit(u"field"_s, field_->text().trimmed().toUpper());
    });
    connect(width_, &QDoubleSpinBox::editingFinished, this, [this] {
        if (!refreshing_)
            document_->setColumnWidth(bandView_->selectedColumn(), width_->value());
    });
    connect(align_, &QComboBox::activated, this,
            [=, this] { columnEdit(u"align"_s, align_->currentData().toString()); });
    connect(format_, &QComboBox::activated, this,
            [this] { setFormat(format_->currentData().toString(), decimals_->value()); });
    connect(decimals_, &QSpinBox::valueChanged, this, [this](int decimals) {
        if (!refreshing_ && format_->currentData().toString() == u"number"_s)
            setFormat(u"number"_s, decimals);
    });
    // Normal is the default weight: clearing the box takes the member out again.
    connect(bold_, &QCheckBox::clicked, this, [=, this](bool on) {
        columnEdit(u"fontWeight"_s, on ? QJsonValue(u"bold"_s) : QJsonValue(QJsonValue::Undefined));
    });
    connect(summed_, &QCheckBox::clicked, this, [this](bool on) {
        const QString field = document_->column(bandView_->selectedColumn())[u"field"_s].toString();
        QStringList totals = document_->totals();
        totals.removeAll(field);
        if (on)
            totals.append(field);
        document_->setTotals(totals);
    });

    auto *groups = new QGroupBox(u"Grupos"_s, panel);
    auto *groupForm = new QFormLayout(groups);
    groups_ = new QListWidget(groups);
    groups_->setObjectName(u"lstGrupos"_s);
    groups_->setMaximumHeight(70);
    auto *buttons = new QHBoxLayout;
    auto *addGroup = new QPushButton(u"Novo grupo"_s, groups);
    addGroup->setObjectName(u"btnNovoGrupo"_s);
    auto *removeGroup = new QPushButton(u"Excluir grupo"_s, groups);
    removeGroup->setObjectName(u"btnExcluirGrupo"_s);
    buttons->addWidget(addGroup);
    buttons->addWidget(removeGroup);
    groupField_ = new QLineEdit(groups);
    groupField_->setObjectName(u"edtGrupoCampo"_s);
    groupHeader_ = new QLineEdit(groups);
    groupHeader_->setObjectName(u"edtGrupoCabecalho"_s);
    groupFooter_ = new QLineEdit(groups);
    groupFooter_->setObjectName(u"edtGrupoRodape"_s);
    subtotals_ = new QLineEdit(groups);
    subtotals_->setObjectName(u"edtSubtotais"_s);
    subtotals_->setPlaceholderText(u"campos separados por vírgula"_s);
    groupForm->addRow(groups_);
    groupForm->addRow(buttons);
    groupForm->addRow(u"Campo"_s, groupField_);
    groupForm->addRow(u"Cabeçalho"_s, groupHeader_);
    groupForm->addRow(u"Rodapé"_s, groupFooter_);
    groupForm->addRow(u"Subtotais"_s, subtotals_);
    layout->addWidget(groups);
    chartEditor_ = new ReportChartEditor(*document_, panel);
    layout->addWidget(chartEditor_);
    layout->addStretch(1);

    connect(groups_, &QListWidget::currentRowChanged, this, &ReportDesignerWindow::showGroup);
    connect(addGroup, &QPushButton::clicked, this, [this] {
        const QString field =
            document_->column(qMax(0, bandView_->selectedColumn()))[u"field"_s].toString();
        document_->insertGroup(int(document_->groups().size()),
                               QJsonObject{{u"field"_s, field}, {u"header"_s, u"{%1}"_s.arg(field)}});
        groups_->setCurrentRow(int(document_->groups().size()) - 1);
    });
    connect(removeGroup, &QPushButton::clicked, this,
            [this] { document_->removeGroup(groups_->currentRow()); });
    const auto groupEdit = [this](const QString &key, const QJsonValue &value) {
        if (!refreshing_)
            document_->setGroupProperty(groups_->currentRow(), key, value);
    };
    connect(groupField_, &QLineEdit::editingFinished, this, [=, this] {
        if (!groupField_->text().trimmed().isEmpty())
            groupEdit(u"field"_s, groupField_->text().trimmed().toUpper());
    });
    connect(groupHeader_, &QLineEdit::editingFinished, this,
            [=, this] { groupEdit(u"header"_s, groupHeader_->text()); });
    connect(groupFooter_, &QLineEdit::editingFinished, this,
            [=, this] { groupEdit(u"footer"_s, groupFooter_->text()); });
    connect(subtotals_, &QLineEdit::editingFinished, this,
            [=, this] { groupEdit(u"subtotals"_s, namesArray(fieldList(subtotals_->text()))); });
    return panel;
}

QWidget *ReportDesignerWindow::buildQueryEditor()
{
    auto *panel = new QGroupBox(u"Consulta"_s, this);
    auto *layout = new QHBoxLayout(panel);
    auto *left = new QVBoxLayout;
    query_ = new QComboBox(panel);
    query_->setObjectName(u"cbbConsulta"_s);
    sqlEdit_ = new QPlainTextEdit(panel);
    sqlEdit_->setObjectName(u"memSql"_s);
    QFont mono(u"DejaVu Sans Mono"_s);
    mono.setStyleHint(QFont::Monospace);
    sqlEdit_->setFont(mono);
    sqlEdit_->setLineWrapMode(QPlainTextEdit::NoWrap);
    sqlEdit_->setTabChangesFocus(true);
    new ReportSqlHighlighter(sqlEdit_->document());
    left->addWidget(query_);
    left->addWidget(sqlEdit_, 1);
    layout->addLayout(left, 3);

    parameters_ = new QTableWidget(0, 2, panel);
    parameters_->setObjectName(u"grdParametros"_s);
    parameters_->setHorizontalHeaderLabels({u"Parâmetro"_s, u"Tipo"_s});
    parameters_->horizontalHeader()->setStretchLastSection(true);
    parameters_->verticalHeader()->hide();
    layout->addWidget(parameters_, 1);

    sqlCommit_ = new QTimer(this);
    sqlCommit_->setSingleShot(true);
    sqlCommit_->setInterval(700);
    connect(sqlCommit_, &QTimer::timeout, this, &ReportDesignerWindow::commitSql);
    connect(sqlEdit_, &QPlainTextEdit::textChanged, this, [this] {
        if (!refreshing_)
            sqlCommit_->start();
    });
    connect(query_, &QComboBox::currentIndexChanged, this, [this] {
        if (!refreshing_)
            refresh();
    });
    return panel;
}

bool ReportDesignerWindow::open(const QString &file, QString *error)
{
    ReportError loadError;
    if (!document_->load(file, &loadError)) {
        if (error)
            *error = loadError.message;
        return false;
    }
    bandView_->selectColumn(0);
    refresh();
    return true;
}

void ReportDesignerWindow::refresh()
{
    const QString title = document_->title();
    setWindowTitle(u"%1%2 - Editor de relatório"_s.arg(title, document_->isModified() ? u" *"_s
                                                                                          : QString()));
    refreshing_ = true;
    if (!title_->hasFocus())
        title_->setText(title);
    const int queryIndex = qMax(0, query_->currentIndex());
    query_->clear();
    const QJsonArray queries = document_->json()[u"queries"_s].toArray();
    for (int i = 0; i < queries.size(); ++i)
        query_->addItem(queries.at(i)[u"name"_s].toString(u"consulta %1"_s.arg(i + 1)));
    query_->setCurrentIndex(qMin(queryIndex, int(queries.size()) - 1));
    const QString sql = document_->querySql(query_->currentIndex());
    if (sqlEdit_->toPlainText() != sql && !sqlCommit_->isActive())
        sqlEdit_->setPlainText(sql);
    groups_->clear();
    for (const QJsonValue &group : document_->groups())
        groups_->addItem(group[u"field"_s].toString());
    refreshing_ = false;
    chartEditor_->refresh();
    showColumn(bandView_->selectedColumn());
    refreshParameters();
    refreshTotalsWarning();
}

void ReportDesignerWindow::refreshTotalsWarning()
{
    if (!metrics_) {
        auto metrics = std::make_unique<PdfFontMetrics>();
        QString error;
        if (!metrics->load(&error)) {
            // Without the fonts the printed widths are unknown; the run reports the fonts.
            totalsWarning_->hide();
            return;
        }
        metrics_ = std::move(metrics);
    }
    const ReportLoadResult loaded = document_->definition();
    QList<ReportNarrowTotal> narrow;
    if (loaded.ok())
        narrow = reportNarrowTotals(loaded.definition, *metrics_);
    QList<int> columns;
    for (const ReportNarrowTotal &n : std::as_const(narrow))
        columns.append(n.column);
    bandView_->setNarrowTotals(columns);
    const QString warning = reportNarrowTotalsWarning(loaded.definition, narrow);
    totalsWarning_->setText(warning);
    totalsWarning_->setVisible(!warning.isEmpty());
}

void ReportDesignerWindow::showColumn(int index)
{
    const QJsonObject column = document_->column(index);
    const QScopedValueRollback<bool> guard(refreshing_, true);
    for (QWidget *w : {static_cast<QWidget *>(caption_), static_cast<QWidget *>(field_),
                       static_cast<QWidget *>(width_), static_cast<QWidget *>(align_),
                       static_cast<QWidget *>(format_), static_cast<QWidget *>(decimals_),
                       static_cast<QWidget *>(bold_), static_cast<QWidget *>(summed_)})
        w->setEnabled(index >= 0);
    caption_->setText(column[u"caption"_s].toString(column[u"field"_s].toString()));
    field_->setText(column[u"field"_s].toString());
    width_->setValue(column[u"width"_s].toDouble(30));
    const QString format = column[u"format"_s].toString(u"text"_s);
    const QString kind = format.section(u':', 0, 0);
    format_->setCurrentIndex(qMax(0, format_->findData(kind)));
    decimals_->setValue(format.contains(u':') ? format.section(u':', 1).toInt() : 2);
    decimals_->setEnabled(index >= 0 && kind == u"number"_s);
    const QString align = column[u"align"_s].toString(
        defaultReportAlign(format) == ReportAlign::Right ? u"right"_s : u"left"_s);
    align_->setCurrentIndex(qMax(0, align_->findData(align)));
    bold_->setChecked(column[u"fontWeight"_s].toString() == u"bold"_s);
    summed_->setChecked(document_->totals().contains(column[u"field"_s].toString()));
    summed_->setEnabled(index >= 0 && (kind == u"integer"_s || kind == u"number"_s));
}

void ReportDesignerWindow::showGroup(int index)
{
    const QJsonObject group = document_->groups().at(index).toObject();
    const QScopedValueRollback<bool> guard(refreshing_, true);
    groupField_->setText(group[u"field"_s].toString());
    groupHeader_->setText(group[u"header"_s].toString());
    groupFooter_->setText(group[u"footer"_s].toString());
    QStringList subtotals;
    for (const QJsonValue &field : group[u"subtotals"_s].toArray())
        subtotals.append(field.toString());
    subtotals_->setText(subtotals.join(u", "_s));
}

void ReportDesignerWindow::setFormat(const QString &kind, int decimals)
{
    const int column = bandView_->selectedColumn();
    if (refreshing_ || column < 0)
        return;
    const QString format = kind == u"number"_s && decimals != 2 ? u"number:%1"_s.arg(decimals) : kind;
    if (kind == u"text"_s || kind == u"date"_s || kind == u"datetime"_s) {
        // A column that is no longer a number is no longer summed.
        QStringList totals = document_->totals();
        totals.removeAll(document_->column(column)[u"field"_s].toString());
        if (totals != document_->totals())
            document_->setTotals(totals);
    }
    document_->setColumnProperty(column, u"format"_s, format == u"text"_s ? QJsonValue() : format);
}

void ReportDesignerWindow::refreshParameters()
{
    const int query = query_->currentIndex();
    const QJsonArray declared = document_->queryParameters(query);
    const QStringList names = document_->queryPlaceholders(query);
    // Rebuilt only when what it shows changed: a refresh follows every edit.
    QStringList shown;
    for (const QString &name : names)
        shown.append(name);
    for (const QJsonValue &p : declared)
        shown.append(p[u"name"_s].toString() + u'=' + p[u"type"_s].toString());
    shown.append(QString::number(query));
    if (shown == shownParameters_)
        return;
    shownParameters_ = shown;
    const QScopedValueRollback<bool> guard(refreshing_, true);
    parameters_->setRowCount(0);
    parameters_->setRowCount(int(names.size()));
    for (int row = 0; row < names.size(); ++row) {
        QString type;
        for (const QJsonValue &p : declared) {
            if (p[u"name"_s].toString().compare(names.at(row), Qt::CaseInsensitive) == 0)
                type = p[u"type"_s].toString();
        }
        auto *name = new QTableWidgetItem(names.at(row));
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        parameters_->setItem(row, 0, name);
        auto *types = new QComboBox(parameters_);
        for (const QString &t : parameterTypes)
            types->addItem(t.isEmpty() ? u"(o do valor)"_s : t, t);
        types->setCurrentIndex(qMax(0, types->findData(type)));
        connect(types, &QComboBox::activated, this, [this, query, row, types] {
            QJsonArray params = document_->queryParameters(query);
            const QString name = parameters_->item(row, 0)->text();
            for (qsizetype i = 0; i < params.size(); ++i) {
                QJsonObject p = params.at(i).toObject();
                if (p[u"name"_s].toString().compare(name, Qt::CaseInsensitive) != 0)
                    continue;
                if (types->currentData().toString().isEmpty())
                    p.remove(u"type"_s);
                else
                    p[u"type"_s] = types->currentData().toString();
                params[i] = p;
            }
            document_->setQueryParameters(query, params);
        });
        parameters_->setCellWidget(row, 1, types);
    }
    parameters_->resizeColumnToContents(0);
}

void ReportDesignerWindow::commitSql()
{
    sqlCommit_->stop();
    const int query = query_->currentIndex();
    const QString sql = sqlEdit_->toPlainText();
    if (query < 0 || sql == document_->querySql(query))
        return;
    document_->setQuery(query, sql, document_->parametersFollowing(query, sql));
}

void ReportDesignerWindow::showStatus(const QString &text, bool error)
{
    status_->setText(text);
    status_->setStyleSheet(error ? u"color: #b00000;"_s : QString());
}

void ReportDesignerWindow::showProblem(const ReportStatementProblem &problem)
{
    QList<QTextEdit::ExtraSelection> marks;
    if (!problem.ok() && problem.query >= 0) {
        if (query_->currentIndex() != problem.query)
            query_->setCurrentIndex(problem.query);
        if (problem.line > 0) {
            QTextEdit::ExtraSelection mark;
            mark.cursor = QTextCursor(sqlEdit_->document()->findBlockByNumber(problem.line - 1));
            mark.format.setBackground(QColor(0xff, 0xd8, 0xd8));
            mark.format.setProperty(QTextFormat::FullWidthSelection, true);
            marks.append(mark);
            sqlEdit_->setTextCursor(mark.cursor);
            sqlEdit_->setFocus();
        }
    }
    sqlEdit_->setExtraSelections(marks);
    showStatus(problem.ok() ? u"A consulta foi verificada sem erros."_s : problem.message,
               !problem.ok());
}

ReportStatementProblem ReportDesignerWindow::checkStatements()
{
    commitSql();
    ReportStatementProblem problem;
    const ReportLoadResult loaded = document_->definition();
    if (!loaded.ok()) {
        problem.message = loaded.error.message;
    } else if (!database_) {
        problem.message = u"Não há banco de dados configurado para verificar a consulta."_s;
    } else {
        problem = checkReportStatements(loaded.definition, *database_);
    }
    showProblem(problem);
    return problem;
}

bool ReportDesignerWindow::save()
{
    commitSql();
    if (database_) {
        const ReportStatementProblem problem = checkStatements();
        // A database that cannot be reached does not stop the save; a statement it refuses does.
        if (!problem.ok() && problem.query >= 0)
            return false;
    }
    QString error;
    if (!document_->save(&error)) {
        showStatus(error, true);
        return false;
    }
    showStatus(u"Gravado em '%1'; a versão anterior ficou em '%2'."_s.arg(
                   document_->fileName(),
                   QFileInfo(ReportDesignerDocument::previousVersionOf(document_->fileName()))
                       .fileName()),
               false);
    emit saved(document_->title());
    return true;
}

bool ReportDesignerWindow::saveAs()
{
    commitSql();
    const std::optional<QString> title =
        prompts.askText(u"Salvar como"_s, u"Informe o título da cópia:"_s, document_->title());
    if (!title)
        return false;
    QString error;
    if (!document_->saveAs(store_, *title, &error)) {
        showStatus(error, true);
        return false;
    }
    showStatus(u"Cópia gravada em '%1'."_s.arg(document_->fileName()), false);
    emit saved(document_->title());
    return true;
}

bool ReportDesignerWindow::removeDefinition()
{
    if (prompts.ask(u"Excluir o relatório \"%1\"? O arquivo '%2' será apagado."_s.arg(
                        document_->title(), QFileInfo(document_->fileName()).fileName()),
                    QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return false;
    QString error;
    if (!document_->remove(&error)) {
        showStatus(error, true);
        return false;
    }
    emit removed();
    close();
    return true;
}

void ReportDesignerWindow::test()
{
    commitSql();
    const ReportLoadResult loaded = document_->definition();
    if (!loaded.ok()) {
        showStatus(loaded.error.message, true);
        return;
    }
    if (onTest)
        onTest(std::make_shared<const ReportDefinition>(loaded.definition));
}

void ReportDesignerWindow::closeEvent(QCloseEvent *event)
{
    commitSql();
    if (document_->isModified() && QFileInfo::exists(document_->fileName())) {
        const auto answer = prompts.ask(
            u"O relatório \"%1\" foi alterado. Salvar as alterações?"_s.arg(document_->title()),
            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel || (answer == QMessageBox::Save && !save())) {
            event->ignore();
            return;
        }
    }
    event->accept();
}
