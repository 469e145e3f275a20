#pragma once

#include <boost/shared_ptr.hpp>

class QWidget;
class RunnableFilterDialog;

// The colour-film window, made where the program would make the camera, and told of the
// photos the host is given as the camera is: in the program itself only the camera listens
// for them.
boost::shared_ptr<RunnableFilterDialog> MakeFilmWindowInPlaceOfCamera(QWidget* parent);
