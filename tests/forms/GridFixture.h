#pragma once

#include "TestDirectory.h"
#include "db/DataSource.h"
#include "db/Query.h"
#include "forms/RowIndicator.h"
#include "forms/TDBGrid.h"

#include <QHeaderView>
#include <QImage>
#include <QList>
#include <algorithm>
#include <memory>

// A table of `count` numbered rows, and a grid showing it in a window of its own.
struct GridFixture {
    explicit GridFixture(int count) {
        std::vector<std::vector<QVariant>> rows;
        for (int i = 0; i < count; ++i)
            rows.push_back({i, QStringLiteral("ФАМИЛИЯ %1").arg(i)});
        folder.writeTable("people", {{"NOM", 'N', 7}, {"FM", 'C', 20}}, rows);
        query = folder.query("select nom, fm from people order by nom");
        source.setDataSet(query.get());
        grid.setColumns({{"NOM", "Номер", 65, Qt::AlignHCenter, Qt::AlignHCenter},
                         {"FM", "Фамилия", 200, Qt::AlignHCenter, Qt::AlignLeft}});
        grid.setDataSource(&source);
        grid.resize(320, 240);
        grid.show();
    }

    QPoint centreOfRow(int row) const { return grid.visualRect(grid.model()->index(row, 1)).center(); }
    // The row the indicator takes for current.
    int indicatorRow() const {
        return static_cast<forms::RowIndicator*>(grid.verticalHeader())->currentRow();
    }
    // The rows of the indicator whose section holds a mark as drawn: pixels of the text colour,
    // which the section's own face never uses.
    QList<int> markedRows() {
        QHeaderView* indicator = grid.verticalHeader();
        const QImage image = indicator->grab().toImage();
        const QColor mark = indicator->palette().color(QPalette::ButtonText);
        QList<int> marked;
        for (int row = 0; row < grid.model()->rowCount(); ++row) {
            const int top = indicator->sectionViewportPosition(row);
            const int height = indicator->sectionSize(row);
            if (top + height <= 0 || top >= image.height())
                continue;
            int inked = 0;
            for (int y = std::max(top, 0); y < std::min(top + height, image.height()); ++y)
                for (int x = 0; x < image.width(); ++x)
                    inked += QColor(image.pixel(x, y)) == mark;
            if (inked >= 6) // a triangle, not a stray pixel of a frame
                marked << row;
        }
        return marked;
    }

    kvtest::TestDirectory folder;
    std::unique_ptr<db::TQuery> query;
    db::TDataSource source{nullptr, "DataSource"};
    forms::TDBGrid grid;
};
