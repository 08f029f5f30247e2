// Position-only vertex stage for lines and the water surface.
#version 110

attribute vec3 position;
uniform mat4 mvp;

void main()
{
    gl_Position = mvp * vec4(position, 1.0);
}
