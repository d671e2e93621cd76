#pragma once

// A list screen under test: the scripted session of ViewHarness, the
// screen's models under QAbstractItemModelTester, widgets found by
// objectName (a missing one fails the test), and cells read by field name.

#include "tests/support/viewharness.h"
#include "ui/shell/widgets/jsontablemodel.h"
#include "ui/shell/widgets/pagedlist.h"

#include <QAbstractItemModelTester>
#include <QLabel>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace orvala::test {

class ListFixture : public ::testing::Test
{
protected:
    // Searches go out at every keystroke (the pause is tested on its own).
    ListFixture() { PagedList::setSearchDelayForTesting(0); }
    ~ListFixture() override { PagedList::setSearchDelayForTesting(-1); }

    // Watches every model under `root` (call after building the screen).
    void watchModels(QObject *root)
    {
        for (QAbstractItemModel *m : root->findChildren<QAbstractItemModel *>()) {
            bool known = false;
            for (const auto &t : testers)
                known = known || t->model() == m;
            if (!known)
                testers.push_back(std::make_unique<QAbstractItemModelTester>(
                    m, QAbstractItemModelTester::FailureReportingMode::Warning));
        }
    }

    // The child of `root` called `name`; a missing one fails the test.
    template <typename T>
    T *find(QObject *root, const char *name) const
    {
        T *found = root ? root->findChild<T *>(QLatin1StringView(name)) : nullptr;
        if (!found)
            ADD_FAILURE() << "no " << name << " under " << (root ? root->objectName().toStdString() : "null");
        return found;
    }
    QString label(QObject *root, const char *name) const
    {
        auto *l = find<QLabel>(root, name);
        return l ? l->text() : QString();
    }
    bool shown(QWidget *root, const char *name) const
    {
        auto *w = find<QWidget>(root, name);
        return w && w->isVisibleTo(root);
    }

    // The shown text of view row `row` in the column of `field`.
    static QString cell(const JsonTableModel *model, int row, const QString &field)
    {
        for (int c = 0; c < model->columnCount(); ++c) {
            if (model->columns().at(c).field == field)
                return model->data(model->index(row, c)).toString();
        }
        ADD_FAILURE() << "no column of field " << field.toStdString();
        return {};
    }
    static QString cell(const PagedList *list, int row, const QString &field)
    {
        return cell(list->model(), row, field);
    }
    static int column(const JsonTableModel *model, const QString &field)
    {
        for (int c = 0; c < model->columnCount(); ++c) {
            if (model->columns().at(c).field == field)
                return c;
        }
        ADD_FAILURE() << "no column of field " << field.toStdString();
        return -1;
    }

    ViewHarness h;
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
};

} // namespace orvala::test
