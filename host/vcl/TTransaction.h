#pragma once
// A transaction on a TDatabase (Transaction). The screen's queries only read and run outside any
// explicit transaction; StartTransaction/Commit/Rollback are there for code that writes, and
// raise EDatabaseError when the database refuses.
#include "vcl_export.h"

#include <QObject>
#include <QPointer>

class TDatabase;

class OMV_VCL_EXPORT TTransaction : public QObject
{
    Q_OBJECT
public:
    explicit TTransaction(QObject *owner = nullptr);
    ~TTransaction() override;

    TDatabase *DefaultDatabase() const;
    void SetDefaultDatabase(TDatabase *database);

    bool Active() const { return active_; }
    void StartTransaction();
    void Commit();
    void Rollback();

private:
    QPointer<TDatabase> database_;
    bool active_ = false;
};
