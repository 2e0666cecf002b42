#pragma once
// A run of the simulator's window for the benchmarks that drive it: a
// command pattern that keeps the robot on the mat.

#include "common/model/uKVCommands.h"
#include "simulator/run/uKVRunPose.h"

#include <QString>

namespace kivobench {

// 30 commands of squares and turns that keep the robot on the mat, walked
// in whole steps from its start square; empty when none of the patterns do.
inline QString PatternOnBoard(const TKVMat &mat)
{
    const QString patterns[] = {QStringLiteral("FRFRFLFL"), QStringLiteral("FLFLFRFR"), QStringLiteral("FRFRFRFR"),
                                QStringLiteral("FLFLFLFL")};
    for (const QString &p : patterns) {
        QString codes;
        while (codes.size() < 30)
            codes += p;
        codes.truncate(30);
        TVector position;
        int32_t heading = 0;
        StartPose(mat, position, heading);
        bool on = true;
        for (const QChar c : codes) {
            ApplyWholeStep(position, heading, c == u'F' ? ccMoveForward : c == u'R' ? ccTurnRight : ccTurnLeft);
            TActivity probe;
            probe.Cols = mat.Cols;
            probe.Rows = mat.Rows;
            probe.HomePos = position;
            int32_t col = -1, row = -1;
            probe.GetHomeSquare(col, row);
            on = on && col >= 0 && col < mat.Cols && row >= 0 && row < mat.Rows;
        }
        if (on)
            return codes;
    }
    return QString();
}

} // namespace kivobench
