/*
 * Pairs leaf names with folders cached by path, and words why a folder or name can take no file.
 */
#include "output/batch/OutputPlaceJudge.h"

#include "platform/FileNameRules.h"

OutputPlace OutputPlaceJudge::PlaceIn(const QString& folderPath, const QString& leaf) const
{
    // Keyed by the path's exact text: two spellings of one folder get an entry each.
    auto opened = openFolders.find(folderPath);
    if (opened == openFolders.end())
        opened = openFolders.insert(folderPath, OpenFolder(folderPath));
    return OutputPlace(opened.value(), leaf);
}

QString OutputPlaceJudge::WhyFolderRefused(const OpenFolder& folder)
{
    const int problem = folder.WriteProblem(RoomForOnePhoto);
    return problem == 0 ? QString() : FileWriteSentence(problem, folder.Path());
}

QString OutputPlaceJudge::WhyPlaceRefused(const OutputPlace& place)
{
    // A refused folder answers alone; the name is judged only after it passes.
    const QString folder = WhyFolderRefused(place.folder);
    return folder.isEmpty() ? WhyNameCannotBeMade(place.folder, place.leaf) : folder;
}
