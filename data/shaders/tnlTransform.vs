// Terrain vertex stage: transforms the position and lights it per vertex
// with one point light (ambient + diffuse).
#version 110

attribute vec3 position;
attribute vec3 normal;

uniform mat4 mvp;
uniform vec3 ka;        // ground colour
uniform vec3 kd;        // diffuse reflectance
uniform vec3 la;        // light ambient
uniform vec3 ld;        // light diffuse
uniform vec3 lightPos;  // light position in map space

varying vec3 litColor;

void main()
{
    vec3 toLight = normalize(lightPos - position);
    float lambert = max(dot(normalize(normal), toLight), 0.0);
    litColor = ka * la + ka * kd * ld * lambert;
    gl_Position = mvp * vec4(position, 1.0);
}
