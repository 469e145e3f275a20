#pragma once

#include <QString>
#include <boost/shared_ptr.hpp>

#include "imaging/model/IntRect.h"
#include "parameters/ParameterMap.h"

template <typename T>
class RenderPipeline;

// One kind of effect: it declares the effect's parameters, hands out the render pipelines
// that compute it for 8-bit and 16-bit photos, and answers the constant questions the
// dialogs, the preview and the render ask. Filters are made only by CreateFilter.
//
// IsFlag1 to IsFlag10 and GetPreviewHint are constants whose meaning nothing in the
// program settles; they are passed on to whoever asks.
class Filter
{
public:
    Filter() = default;
    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;
    virtual ~Filter() = default;

    virtual bool IsFlag1() const { return false; }
    virtual bool IsFlag2() const { return false; }
    virtual bool IsFlag3() const { return true; }
    virtual bool IsFlag4() const { return false; }
    virtual bool IsFlag5() const { return true; }
    virtual bool IsFlag6() const { return true; }
    virtual bool IsFlag7() const { return true; }
    virtual bool IsFlag8() const { return false; }
    virtual int IsFlag9(int, int, int, int) const { return 0; }
    virtual bool IsFlag10() const { return true; }
    // 3: the preview starts zoomed to fit.
    virtual int InitialPreviewZoomMode() const { return 3; }
    // Non-zero declares "Create New Layer".
    virtual int SupportsNewLayerOutput() const { return 0; }
    // True (with a non-zero SupportsNewLayerOutput) declares "Output Intensity".
    virtual bool SupportsOutputIntensity() const { return false; }
    virtual boost::shared_ptr<void> GetPreviewHint() const { return {}; }
    // Puts every registered default into map, adding or replacing; other entries stay.
    virtual void GetDefaultParameters(ParameterMap& map) const;
    // The source rectangle an output rectangle needs: the output itself.
    virtual void CopyRect(const IntRect& output, const ParameterMap& parameters, IntRect& source) const;
    virtual const char* ProductKey() const = 0;
    // Registers the filter's parameters in the process-wide registry.
    virtual void DeclareParameters() = 0;
    // The filter's name in setting files, folder names and settings groups.
    virtual QString ClassName() const = 0;
    virtual RenderPipeline<unsigned char>* PipelineUChar() = 0;
    virtual RenderPipeline<unsigned short>* PipelineUShort() = 0;
    // Reads a setting document into map, starting from the defaults, and appends one line
    // to errors for each problem. A stop (a broken or refused document, see SettingXml, a
    // name longer than a user types, a code that is not a number, a value that does not
    // convert) answers false; values read before it stay in map.
    // Numbers are held to their declared ranges. Never throws for bad input.
    virtual bool ReadSetting(const QString& text, ParameterMap& map, QString& errors);
    virtual QString SettingsFolder() const = 0;
    virtual bool StartsWithInPreviewTool() const { return false; }

    // The parameters of the last full-size render run with this filter.
    ParameterMap parameters;
    // 0 black-and-white film, 1 colour film, 2 the product; set by CreateFilter.
    int filterType = 0;

protected:
    // The parameters of the setting itself; "Create New Layer" and "Output Intensity"
    // only as SupportsNewLayerOutput and SupportsOutputIntensity answer.
    void DeclareSettingParameters();
};
