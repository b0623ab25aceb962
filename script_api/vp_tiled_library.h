#pragma once
// What the Tiled map functions need of the frame: once a frame, after the scripts have placed the
// camera, the layers of an area's maps whose parallax factors are not 1 stand where the view
// centre puts them. Main thread only; no allocation.

class AreaC;

void FollowTiledMapViews(AreaC& area);
